#pragma once
// Upper-casing of names (fields, tags, tables, catalogues): the tables store
// names in capitals, so every lookup compares upper-cased text. Only the C
// locale's letters change; bytes above 127 (code page 437) stay as they are.

#include <string>
#include <string_view>

namespace core {

std::string upperCased(std::string_view text);

}  // namespace core
