#pragma once
// Little-endian base-128 varints, as the name index and the name packs
// store their numbers: 7 bits a byte, low bits first, the high bit set on
// every byte but the last. Small numbers (the gaps between row ids, most
// sizes and path indexes) take one or two bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace library {

// The most bytes a varint of 64 bits takes.
constexpr size_t kMostVarintBytes = 10;

// Writes `value` at `out`, which has room for kMostVarintBytes; returns
// where it ends.
inline char* putVarint(char* out, uint64_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<char>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<char>(value);
  return out;
}

inline void appendVarint(std::string& out, uint64_t value) {
  char bytes[kMostVarintBytes];
  out.append(bytes, static_cast<size_t>(putVarint(bytes, value) - bytes));
}

// Reads the varint at `data[at]` and moves `at` past it. False when it runs
// past the end or beyond 64 bits: a damaged number.
inline bool readVarint(std::string_view data, size_t& at, uint64_t& value) {
  value = 0;
  for (int shift = 0; shift < 64; shift += 7) {
    if (at >= data.size()) return false;
    const auto byte = static_cast<uint8_t>(data[at++]);
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return true;
  }
  return false;
}

// Signed numbers (times before 1970) with the sign in the lowest bit.
inline uint64_t zigzag(int64_t value) {
  return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}
inline int64_t unzigzag(uint64_t value) {
  return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

}  // namespace library
