#pragma once
// Little- and big-endian integers in byte buffers, for the file formats
// (DBF and FPT headers, CDX pages, the library's blobs, the listing sums).

#include <cstdint>
#include <string>

inline uint16_t getLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t getBe16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t getBe32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void putLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void putBe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A table of numbers, each with `plus` added, written one after another;
// returns where it ends.
inline uint8_t* putLe32Table(uint8_t* p, const uint32_t* values, size_t count, uint32_t plus = 0) {
  for (size_t i = 0; i < count; ++i, p += 4) putLe32(p, values[i] + plus);
  return p;
}

// Text bytes read in place; the caller has checked that they are there.
inline uint32_t getLe32(const char* p) { return getLe32(reinterpret_cast<const uint8_t*>(p)); }
inline uint64_t getLe64(const char* p) { return getLe32(p) | static_cast<uint64_t>(getLe32(p + 4)) << 32; }

// Appended to a buffer being built.
inline void appendLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void appendLe64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
