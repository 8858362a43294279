// Standard output as the console's terminal: whether it is one, its size, its
// character set, and the writes to it.

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/Terminal.h"

namespace {

// The locale's character set as the environment names it, without touching
// the process locale: the first of LC_ALL, LC_CTYPE, LANG that is set.
const char* localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return "";
}

bool namesUtf8(const char* name) {
  for (const char* p = name; *p; ++p) {
    if ((p[0] == 'U' || p[0] == 'u') && (p[1] == 'T' || p[1] == 't') && (p[2] == 'F' || p[2] == 'f')) {
      const char* digits = p[3] == '-' ? p + 4 : p + 3;
      if (digits[0] == '8' && (digits[1] == '\0' || digits[1] == '@')) return true;
    }
  }
  return false;
}

}  // namespace

bool outputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool terminalIsUtf8() { return namesUtf8(localeName()); }

namespace {

// Only write(2): this also runs from the restore actions of a fatal signal.
// A signal handler's caller keeps its errno.
void writeAll(int fd, const char* bytes, size_t length) {
  const int savedErrno = errno;
  while (length > 0) {
    const ssize_t n = ::write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
  errno = savedErrno;
}

}  // namespace

void writeOutput(const char* bytes, size_t length) { writeAll(STDOUT_FILENO, bytes, length); }

void writeErrorOutput(const char* bytes, size_t length) { writeAll(STDERR_FILENO, bytes, length); }

bool errorOutputIsOutput() {
  struct stat out {};
  struct stat err {};
  if (::fstat(STDOUT_FILENO, &out) != 0 || ::fstat(STDERR_FILENO, &err) != 0) return false;
  return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void terminalSize(int& columns, int& rows) {
  struct winsize size;
  std::memset(&size, 0, sizeof size);
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
    return;
  }
  columns = 80;
  rows = 25;
}
