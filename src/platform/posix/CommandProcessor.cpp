#include "platform/CommandProcessor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace {

bool isExecutableFile(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::optional<std::string> searchPath(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    if (isExecutableFile(name)) return name;
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  if (!path || !*path) return std::nullopt;
  const std::string list(path);
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t stop = list.find(':', begin);
    if (stop == std::string::npos) stop = list.size();
    // An empty element of PATH stands for the current directory.
    const std::string directory = stop == begin ? "." : list.substr(begin, stop - begin);
    const std::string candidate = directory + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    begin = stop + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> findCommandProcessor() {
  const char* comspec = std::getenv("COMSPEC");
  if (comspec && *comspec) return searchPath(comspec);
  return searchPath("sh");
}

int runCommandProcessor(const std::string& command) {
  const std::optional<std::string> processor = findCommandProcessor();
  if (!processor) return -1;
  std::string argument0 = *processor;
  std::string option = "-c";
  std::string text = command;
  char* arguments[] = {argument0.data(), option.data(), text.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, processor->c_str(), nullptr, nullptr, arguments, environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
