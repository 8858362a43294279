// The path mapping over this process's environment.
#include <cstdlib>

#include "platform/HostPath.h"

namespace {

std::optional<std::string> processVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<std::string> hostPath(std::string_view path) { return hostPath(path, processVariable); }
