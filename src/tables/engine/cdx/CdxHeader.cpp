/*
 * Reads and writes one tag's header: the root node offset, key length, option byte, sort order,
 * and a pool that holds the key expression followed by the filter expression. Numbers are
 * little-endian. parse rejects an order other than 0 or 1, and expression lengths that do not fit
 * the pool. build zeroes the whole header first, so each text ends with a 0x00 byte.
 */
#include "tables/engine/cdx/CdxHeader.h"

#include <cstring>

namespace engine {

namespace {

// Little-endian: bytes 0x34 0x12 read as 0x1234.
uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void writeU16(uint8_t* p, size_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Text up to the first 0x00 of `length` bytes.
std::string cString(const uint8_t* p, size_t length) {
  size_t n = 0;
  while (n < length && p[n] != 0) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

bool CdxHeader::parse(const uint8_t* bytes, CdxHeader& out, std::string& problem) {
  out.root = readU32(bytes + kRootOffset);
  out.keyLength = readU16(bytes + kKeyLengthOffset);
  out.options = bytes[kOptionsOffset];
  uint16_t order = readU16(bytes + kOrderOffset);
  // Order 0 is ascending and 1 is descending; any other value marks the header as damaged.
  if (order > 1) {
    problem = "order " + std::to_string(order) + " is neither ascending nor descending";
    return false;
  }
  out.descending = order == 1;
  size_t keyExpressionLength = readU16(bytes + kKeyExpressionLengthOffset);
  size_t filterLength = readU16(bytes + kFilterLengthOffset);
  // Both lengths come from 16-bit fields, so their sum cannot wrap. The check keeps both cString
  // reads inside the pool.
  if (keyExpressionLength + filterLength > kPoolSize) {
    problem = "expression lengths " + std::to_string(keyExpressionLength) + " and " +
              std::to_string(filterLength) + " exceed the expression pool";
    return false;
  }
  out.expression = cString(bytes + kPoolOffset, keyExpressionLength);
  // The filter starts right after the key expression's stored length, which counts its 0x00,
  // matching the layout build writes.
  out.filter = cString(bytes + kPoolOffset + keyExpressionLength, filterLength);
  return true;
}

void CdxHeader::build(uint8_t* bytes) const {
  std::memset(bytes, 0, kSize);
  setRoot(bytes, root);
  writeU16(bytes + kKeyLengthOffset, keyLength);
  bytes[kOptionsOffset] = options;
  bytes[kSignatureOffset] = kSignature;
  writeU16(bytes + kOrderOffset, descending ? 1 : 0);
  // Stored lengths count the terminating 0x00. An expression "NAME" of 4 bytes is written as 5, so
  // parse finds the filter at pool offset 5.
  writeU16(bytes + kTotalExpressionOffset, expression.size() + 1);
  writeU16(bytes + kFilterLengthOffset, filter.size() + 1);
  writeU16(bytes + kKeyExpressionLengthOffset, expression.size() + 1);
  std::memcpy(bytes + kPoolOffset, expression.data(), expression.size());
  // An empty filter still takes one 0x00 byte and is stored with length 1.
  std::memcpy(bytes + kPoolOffset + expression.size() + 1, filter.data(), filter.size());
}

void CdxHeader::setRoot(uint8_t* bytes, uint32_t root) {
  for (int i = 0; i < 4; ++i) bytes[kRootOffset + size_t(i)] = static_cast<uint8_t>(root >> (8 * i));
}

}  // namespace engine
