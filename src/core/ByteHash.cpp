#include "core/ByteHash.h"

#include <cstring>

namespace core {

namespace {

// Odd constants with their bits spread evenly (from the fractional digits of
// the golden ratio and of pi).
constexpr uint64_t kSpread0 = 0x9e3779b97f4a7c15ull;
constexpr uint64_t kSpread1 = 0x243f6a8885a308d3ull;
constexpr uint64_t kSpread2 = 0x13198a2e03707345ull;
constexpr uint64_t kSpread3 = 0xa4093822299f31d1ull;

// The two halves of the 128-bit product folded into one: every bit of
// either factor reaches most bits of the result.
__extension__ typedef unsigned __int128 Product;  // GCC and Clang on 64-bit machines
inline uint64_t fold(uint64_t a, uint64_t b) {
  const Product product = static_cast<Product>(a) * b;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

// Little-endian whatever the machine, so that a kept hash means the same
// everywhere: one load, turned round on a big-endian machine.
inline uint64_t wordAt(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap64(word);
#endif
  return word;
}

inline uint64_t rotateLeft(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

// One step over 16 bytes: the state is multiplied and turned (which loses
// none of it) and the bytes' fold is added in; the fold does not wait for
// the state, so steps overlap in the processor.
inline uint64_t step(uint64_t state, uint64_t first, uint64_t second) {
  return rotateLeft(state * kSpread0, 31) ^ fold(first ^ kSpread2, second ^ kSpread3);
}

}  // namespace

uint64_t hashBytes(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  uint64_t state = fold(bytes.size() ^ kSpread0, kSpread1);
  for (; left >= 16; p += 16, left -= 16) state = step(state, wordAt(p), wordAt(p + 8));
  if (left > 0) {
    // The last bytes, padded with zeros (the length taken in first keeps
    // "A" and "A\0" apart).
    unsigned char tail[16] = {};
    std::memcpy(tail, p, left);
    state = step(state, wordAt(tail), wordAt(tail + 8));
  }
  return fold(state ^ kSpread1, kSpread3);
}

}  // namespace core
