#pragma once
// Reads a small text file whole (the drive file, /proc/self/mountinfo):
// none when it cannot be opened or a read fails part-way.

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <string>

inline std::optional<std::string> readWholeFile(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[8192];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  ::close(fd);
  if (got < 0) return std::nullopt;
  return text;
}
