#include "platform/HostPath.h"

#include <cstdlib>

std::optional<std::string> driveDirectory(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  char variable[] = "QUENNET_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  const char* directory = std::getenv(variable);
  if (!directory || !*directory) return std::nullopt;
  return std::string(directory);
}

std::optional<std::string> hostPath(std::string_view path) {
  std::string mapped;
  if (path.size() >= 2 && path[1] == ':') {
    std::optional<std::string> directory = driveDirectory(path[0]);
    if (!directory) return std::nullopt;
    mapped = *directory;
    path.remove_prefix(2);
    // "E:\DOCS" and "E:DOCS" both name DOCS at the drive's top.
    if (!path.empty() && path[0] != '\\' && path[0] != '/') mapped += '/';
  }
  for (char c : path) mapped += c == '\\' ? '/' : c;
  return mapped;
}
