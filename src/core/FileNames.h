#pragma once
// Extensions of file names. A table's memo and index files share its name
// with their own extension, so several layers need to swap one extension
// for another without touching a dot that belongs to a folder ("DIR.X\NOEXT").

#include <string>
#include <string_view>

namespace core {

// The characters that end a folder name, for paths that may use either.
inline constexpr std::string_view kAnySeparator = "\\/";

// The text after the last dot of the file name part (after the last of
// `separators`); empty when the name has no dot.
std::string_view extensionOf(std::string_view path, std::string_view separators = kAnySeparator);

// `path` with the extension of its file name part replaced by `extension`
// (which carries its own dot, ".CDX"), or with `extension` appended when the
// name has none.
std::string replaceExtension(std::string_view path, std::string_view extension,
                             std::string_view separators = kAnySeparator);

}  // namespace core
