/*
 * Reads and writes the header of one tag in a compound index: a little-endian root and key length,
 * an options byte, an order word, and an expression pool holding the key expression and then the
 * filter. parse rejects an order above 1 and lengths that overrun the pool, then reads each string
 * up to its first 0 byte. build zeroes the header and writes the strings with lengths that count a
 * terminator.
 */
#include "tables/cdx/CdxHeader.h"

#include <cstring>

#include "core/ByteOrder.h"

namespace engine {

namespace {

// Text up to the first 0x00 of `length` bytes.
std::string cString(const uint8_t* p, size_t length) {
  // If no 0 byte appears within length, the whole length is taken.
  size_t n = 0;
  while (n < length && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

bool CdxHeader::parse(const uint8_t* bytes, CdxHeader& out, std::string& problem) {
  out.root = getLe32(bytes + kRootOffset);
  out.keyLength = getLe16(bytes + kKeyLengthOffset);
  out.options = bytes[kOptionsOffset];
  uint16_t order = getLe16(bytes + kOrderOffset);
  // Only 0 (ascending) and 1 (descending) are accepted.
  if (order > 1) {
    problem = "order " + std::to_string(order) + " is neither ascending nor descending";
    return false;
  }
  out.descending = order == 1;
  size_t keyExpressionLength = getLe16(bytes + kKeyExpressionLengthOffset);
  size_t filterLength = getLe16(bytes + kFilterLengthOffset);
  // Both 16-bit lengths are checked together, so the filter region also ends inside the pool.
  if (keyExpressionLength + filterLength > kPoolSize) {
    problem = "expression lengths " + std::to_string(keyExpressionLength) + " and " +
              std::to_string(filterLength) + " exceed the expression pool";
    return false;
  }
  out.expression = cString(bytes + kPoolOffset, keyExpressionLength);
  // The filter starts right after the key expression's declared length. With lengths 5 and 1, the
  // expression is read from pool bytes 0 to 4 and the filter from byte 5.
  out.filter = cString(bytes + kPoolOffset + keyExpressionLength, filterLength);
  return true;
}

void CdxHeader::build(uint8_t* bytes) const {
  // The zeroed bytes supply each string's terminator. For expression "NAME", bytes 0 to 3 hold it,
  // byte 4 stays 0 and the filter starts at byte 5, matching the lengths size()+1.
  std::memset(bytes, 0, kSize);
  setRoot(bytes, root);
  putLe16(bytes + kKeyLengthOffset, static_cast<uint16_t>(keyLength));
  bytes[kOptionsOffset] = options;
  bytes[kSignatureOffset] = kSignature;
  putLe16(bytes + kOrderOffset, static_cast<uint16_t>(descending ? 1 : 0));
  putLe16(bytes + kTotalExpressionOffset, static_cast<uint16_t>(expression.size() + 1));
  putLe16(bytes + kFilterLengthOffset, static_cast<uint16_t>(filter.size() + 1));
  putLe16(bytes + kKeyExpressionLengthOffset, static_cast<uint16_t>(expression.size() + 1));
  std::memcpy(bytes + kPoolOffset, expression.data(), expression.size());
  std::memcpy(bytes + kPoolOffset + expression.size() + 1, filter.data(), filter.size());
}

void CdxHeader::setRoot(uint8_t* bytes, uint32_t root) {
  // Writes the root low byte first, matching getLe32 in parse, and can patch the root into an
  // existing header buffer without rebuilding it.
  for (int i = 0; i < 4; ++i) bytes[kRootOffset + size_t(i)] = static_cast<uint8_t>(root >> (8 * i));
}

}  // namespace engine
