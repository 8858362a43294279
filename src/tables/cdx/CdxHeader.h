#pragma once
// CdxHeader: the 1024-byte index header that starts the tag directory (at
// offset 0) and each tag. All integers little-endian.
//
//   OFFSET SIZE CONTENT
//   0      4    offset of the root node
//   4      4    first free page: 0 (or -1) for none; kept as found
//   8      4    reserved, 0
//   12     2    key length (directory: 10)
//   14     1    options: 0x01 unique, 0x08 FOR expression, 0x20 compact,
//               0x40 compound, 0x80 structural (directory 0xE0, tag 0x60)
//   15     1    signature 0x01
//   16     486  reserved, 0 (kept as found)
//   502    2    order: 0 ascending, 1 descending
//   504    2    key expression length (same value as at 510)
//   506    2    FOR expression length including its 0x00 (1 for none)
//   508    2    reserved, 0
//   510    2    key expression length including its 0x00
//   512    512  expression pool: key expression, 0x00, FOR expression, 0x00
//
// Example: tag FILENAME, key length 12, root 0xA00: 00 0A 00 00 | .. | 0C 00
// 60 01 | .. 502: 00 00 09 00 01 00 00 00 09 00 | 512: "FILENAME" 00 00.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct CdxHeader {
  static constexpr size_t kSize = 1024;
  static constexpr size_t kRootOffset = 0;
  static constexpr size_t kFreeListOffset = 4;
  static constexpr size_t kKeyLengthOffset = 12;
  static constexpr size_t kOptionsOffset = 14;
  static constexpr size_t kSignatureOffset = 15;
  static constexpr size_t kOrderOffset = 502;
  static constexpr size_t kTotalExpressionOffset = 504;
  static constexpr size_t kFilterLengthOffset = 506;
  static constexpr size_t kKeyExpressionLengthOffset = 510;
  static constexpr size_t kPoolOffset = 512;
  static constexpr size_t kPoolSize = 512;
  static constexpr uint8_t kUnique = 0x01;
  static constexpr uint8_t kHasFilter = 0x08;
  static constexpr uint8_t kCompact = 0x20;
  static constexpr uint8_t kCompound = 0x40;
  static constexpr uint8_t kStructural = 0x80;
  static constexpr uint8_t kSignature = 0x01;
  static constexpr uint16_t kDirectoryKeyLength = 10;

  uint32_t root = 0;
  uint16_t keyLength = 0;
  uint8_t options = 0;
  bool descending = false;
  std::string expression;
  std::string filter;

  // Reads the fields above from `bytes` (kSize bytes). Fails, with
  // `problem` set, when the order is not 0 or 1 or the expression lengths
  // do not fit the pool. Key length and root are checked by the caller.
  static bool parse(const uint8_t* bytes, CdxHeader& out, std::string& problem);
  // Writes a whole header (kSize bytes, zeros elsewhere). Requires
  // expression.size() + filter.size() + 2 <= kPoolSize.
  void build(uint8_t* bytes) const;
  // Changes only the root offset of the header in `bytes`.
  static void setRoot(uint8_t* bytes, uint32_t root);
};

}  // namespace engine
