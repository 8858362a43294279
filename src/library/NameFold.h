#pragma once
// Case folding of names for searches that ignore case: capital letters of
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic become their small
// forms (the letters a code page 437 catalogue folds, and the scripts such
// discs are named in). Every other character, and every byte that is not
// UTF-8, stays as it is. A folded character keeps its UTF-8 length, so
// folding never moves a character boundary.

#include <string>
#include <string_view>

namespace library {

char32_t foldCodePoint(char32_t u);

// `utf8` folded, written over `out`.
void foldText(std::string_view utf8, std::string& out);

}  // namespace library
