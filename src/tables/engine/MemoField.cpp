#include "tables/engine/MemoField.h"

#include "core/DecimalField.h"

namespace engine {

bool parseMemoBlock(const char* field, size_t length, uint32_t& block) {
  // The usual field, digits right-aligned after blanks (as every xBase
  // program writes it), read at once; nine digits or fewer never pass the
  // largest block. Anything else is read by the general reader below.
  size_t first = 0;
  while (first < length && field[first] == ' ') ++first;
  if (first < length && length - first <= 9) {
    uint32_t value = 0;
    size_t at = first;
    for (; at < length; ++at) {
      const auto digit = static_cast<uint32_t>(static_cast<unsigned char>(field[at])) - '0';
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    if (at == length) {
      block = value;
      return true;
    }
  }
  const core::DecimalField number =
      core::readDecimalField(std::string_view(field, length), UINT32_MAX, core::DecimalBlanks::Around);
  if (number.status == core::DecimalField::Status::NotANumber) return false;
  block = static_cast<uint32_t>(number.value);  // blanks alone: 0; beyond the largest block: the largest
  return true;
}

}  // namespace engine
