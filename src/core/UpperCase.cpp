/*
 * Copies the text and upper-cases each byte, passed to std::toupper as unsigned char.
 */
#include "core/UpperCase.h"

#include <cctype>

namespace core {

std::string upperCased(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace core
