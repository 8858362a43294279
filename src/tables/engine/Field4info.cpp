/*
 * Builds the list of field definitions for a new table: each added name loses its trailing blanks,
 * is cut to 10 characters and upper-cased, and each type letter is upper-cased.
 */
#include "tables/engine/Field4info.h"

#include <cctype>
#include <new>

#include "core/UpperCase.h"

std::string definitionName(const char* name) {
  std::string result = name ? name : "";
  while (!result.empty() && result.back() == ' ') result.pop_back();
  if (result.size() > 10) result.resize(10);
  return core::upperCased(result);
}

int Field4info::add(const char* name, char type, int length, int decimals) {
  try {
    fields_.push_back({definitionName(name),
                       static_cast<char>(std::toupper(static_cast<unsigned char>(type))), length, decimals});
  } catch (const std::bad_alloc&) {
    // A failed push_back leaves the list as it was.
    return -1;
  }
  return 0;
}
