#pragma once
// Matching a file name against a search pattern of the directory search:
// "*.*" and "*" match every name (a name without a dot included); otherwise
// "?" matches exactly one character and "*" any run of characters, and every
// other character matches itself (case included).

#include <string_view>

bool wildcardMatch(std::string_view pattern, std::string_view name);
