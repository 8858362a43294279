#include "library/NameGrams.h"

namespace library {

void appendVarint(std::vector<uint8_t>& out, uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<uint8_t>(value));
}

bool decodePostings(int64_t firstId, std::string_view list, std::vector<int64_t>& ids) {
  int64_t id = firstId;
  uint64_t value = 0;
  int shift = 0;
  for (const char c : list) {
    const auto byte = static_cast<uint8_t>(c);
    if (shift > 56) return false;
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if (byte & 0x80) {
      shift += 7;
      continue;
    }
    id += static_cast<int64_t>(value);
    ids.push_back(id);
    value = 0;
    shift = 0;
  }
  return shift == 0;
}

}  // namespace library
