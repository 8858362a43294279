#include "tables/engine/MemoField.h"

#include <algorithm>

namespace engine {

bool parseMemoBlock(const char* field, size_t length, uint32_t& block) {
  const char* digits = field;
  const char* end = field + length;
  while (digits < end && *digits == ' ') ++digits;
  while (end > digits && end[-1] == ' ') --end;
  uint64_t value = 0;
  for (const char* c = digits; c < end; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*c - '0'), UINT32_MAX);
  }
  block = static_cast<uint32_t>(value);
  return true;
}

}  // namespace engine
