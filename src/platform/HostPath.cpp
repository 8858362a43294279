#include "platform/HostPath.h"

namespace {

// The directory of drive `letter` (A to Z, either case) from its variable;
// none when the variable is unset or empty.
std::optional<std::string> driveDirectory(char letter, const EnvironmentLookup& environment) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return std::nullopt;
  std::optional<std::string> directory = environment(std::string("QUENNET_DRIVE_") + letter);
  if (!directory || directory->empty()) return std::nullopt;
  return directory;
}

}  // namespace

std::optional<std::string> hostPath(std::string_view path, const EnvironmentLookup& environment) {
  std::string mapped;
  if (path.size() >= 2 && path[1] == ':') {
    std::optional<std::string> directory = driveDirectory(path[0], environment);
    if (!directory) return std::nullopt;
    mapped = *directory;
    path.remove_prefix(2);
    // "E:\DOCS" and "E:DOCS" both name DOCS at the drive's top.
    if (!path.empty() && path[0] != '\\' && path[0] != '/') mapped += '/';
  }
  for (char c : path) mapped += c == '\\' ? '/' : c;
  return mapped;
}
