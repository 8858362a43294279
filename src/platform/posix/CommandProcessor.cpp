#include "platform/CommandProcessor.h"

#include <fcntl.h>
#include <poll.h>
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

namespace {

int exitStatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Starts the processor with "-c" and `command`; -1 when it cannot be found or
// started. `actions` may redirect its streams.
pid_t spawnProcessor(const std::string& command, const posix_spawn_file_actions_t* actions) {
  const std::optional<std::string> processor = findCommandProcessor();
  if (!processor) return -1;
  std::string argument0 = *processor;
  std::string option = "-c";
  std::string text = command;
  char* arguments[] = {argument0.data(), option.data(), text.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, processor->c_str(), actions, nullptr, arguments, environ) != 0) return -1;
  return child;
}

// Appends what can be read from `fd` now; false at end of file or on an error.
bool readAvailable(int fd, std::string& into) {
  char bytes[4096];
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n > 0) {
      into.append(bytes, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Both pipes are read while the child runs, so that a command writing more
// than a pipe holds is never blocked. Once it has ended, what is left in the
// pipes is taken without waiting for their other ends to close.
int collectUntilEnd(pid_t child, int (&fds)[2], std::string* (&into)[2]) {
  constexpr int kLookMs = 20;
  int status = 0;
  bool open[2] = {true, true};
  for (;;) {
    struct pollfd watch[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    for (int i = 0; i < 2; ++i)
      if (!open[i]) watch[i].fd = -1;
    if (poll(watch, 2, kLookMs) > 0) {
      for (int i = 0; i < 2; ++i)
        if (open[i] && (watch[i].revents & (POLLIN | POLLHUP | POLLERR)))
          open[i] = readAvailable(fds[i], *into[i]);
    }
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0 && errno != EINTR) return -1;
  }
  for (int i = 0; i < 2; ++i)
    if (open[i]) readAvailable(fds[i], *into[i]);
  return exitStatusOf(status);
}

// A pipe whose read end does not block and is not inherited.
bool makePipe(int (&ends)[2]) {
  if (pipe(ends) != 0) return false;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  return true;
}

}  // namespace

int runCommandProcessor(const std::string& command) {
  const pid_t child = spawnProcessor(command, nullptr);
  if (child < 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return exitStatusOf(status);
}

int runCommandProcessorCapturing(const std::string& command, CommandOutput& captured) {
  int outPipe[2], errPipe[2];
  if (!makePipe(outPipe)) return -1;
  if (!makePipe(errPipe)) {
    close(outPipe[0]);
    close(outPipe[1]);
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  const pid_t child = spawnProcessor(command, &actions);
  posix_spawn_file_actions_destroy(&actions);
  close(outPipe[1]);
  close(errPipe[1]);
  int status = -1;
  if (child >= 0) {
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* into[2] = {&captured.output, &captured.errors};
    status = collectUntilEnd(child, fds, into);
  }
  close(outPipe[0]);
  close(errPipe[0]);
  return status;
}
