/*
 * Finds the dot that starts a file name's extension, then builds both calls on it: extensionOf
 * returns what follows that dot, and replaceExtension keeps what precedes it.
 */
#include "core/FileNames.h"

namespace core {

namespace {

// Where the extension's dot is, or npos when the file name part has none.
size_t extensionDot(std::string_view path, std::string_view separators) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const size_t separator = separators.empty() ? std::string_view::npos : path.find_last_of(separators);
  // A separator after the last dot puts that dot in a folder name: in "DIR.X\NOEXT" the dot is at
  // 3 and the backslash at 5, so there is no extension.
  if (separator != std::string_view::npos && separator > dot) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string_view extensionOf(std::string_view path, std::string_view separators) {
  const size_t dot = extensionDot(path, separators);
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
}

std::string replaceExtension(std::string_view path, std::string_view extension, std::string_view separators) {
  // With no dot, substr(0, npos) keeps the whole path and the extension is appended.
  std::string result(path.substr(0, extensionDot(path, separators)));
  result += extension;
  return result;
}

}  // namespace core
