#include "tables/engine/MemoField.h"

#include "core/DecimalField.h"

namespace engine {

bool parseMemoBlock(const char* field, size_t length, uint32_t& block) {
  const core::DecimalField number =
      core::readDecimalField(std::string_view(field, length), UINT32_MAX, core::DecimalBlanks::Around);
  if (number.status == core::DecimalField::Status::NotANumber) return false;
  block = static_cast<uint32_t>(number.value);  // blanks alone: 0; beyond the largest block: the largest
  return true;
}

}  // namespace engine
