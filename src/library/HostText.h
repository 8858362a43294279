#pragma once
// Names as the file system gives them are bytes; the library stores them as
// UTF-8 text. A name that is valid UTF-8 is stored as it stands. Any other
// name is stored twice: its display form (each byte that is not part of a
// valid UTF-8 character replaced by U+FFFD) in the text column, and its own
// bytes in the matching *_bytes BLOB column, so that nothing is lost.

#include <string>
#include <string_view>

namespace library {

bool isValidUtf8(std::string_view bytes);

// `bytes` with every byte outside a valid UTF-8 character shown as U+FFFD.
std::string displayForm(std::string_view bytes);

}  // namespace library
