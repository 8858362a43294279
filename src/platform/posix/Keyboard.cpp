// The keyboard on a file descriptor: poll for bytes, read what is there,
// decode it into keys. Standard input is the process's keyboard.

#include "platform/Keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/KeyDecoder.h"

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, 1000000));
}

class FdKeyboard : public KeySource {
 public:
  explicit FdKeyboard(int descriptor) : fd(descriptor) {}
  KeyWait waitKey(int timeoutMs, KeyCode& key) override;

 private:
  // Waits up to `ms` for bytes and takes them; false when the wait was cut
  // short by a signal. Sets `gone` at end of input or on a read error.
  bool readAvailable(int ms);
  int silentMs() const { return millisecondsBetween(lastByte, Clock::now()); }

  int fd;
  KeyDecoder decoder;
  Clock::time_point lastByte = Clock::now();
  bool gone = false;
};

KeyWait FdKeyboard::waitKey(int timeoutMs, KeyCode& key) {
  if (fd == STDIN_FILENO) enterKeyboardRawMode();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // At the end of input nothing more can come: what is held settles now.
    const int silence = gone ? KeyDecoder::kLoneEscMs : silentMs();
    if (std::optional<KeyCode> next = decoder.next(silence)) {
      key = *next;
      return KeyWait::Key;
    }
    if (gone) return KeyWait::Gone;  // settled above: nothing is held any more
    int wait = millisecondsBetween(Clock::now(), deadline);
    if (wait == 0) return KeyWait::Nothing;
    // Bytes held (a lone ESC?) are looked at again once the silence is long enough.
    if (decoder.hasPending()) wait = std::min(wait, std::max(1, KeyDecoder::kLoneEscMs - silence));
    if (!readAvailable(wait)) return KeyWait::Nothing;
  }
}

bool FdKeyboard::readAvailable(int ms) {
  struct pollfd p {};
  p.fd = fd;
  p.events = POLLIN;
  const int ready = ::poll(&p, 1, ms);
  if (ready < 0) {
    if (errno == EINTR) return false;
    gone = true;
    return true;
  }
  if (ready == 0) return true;
  if (p.revents & POLLNVAL) {  // the descriptor is not open
    gone = true;
    return true;
  }
  char bytes[256];
  const ssize_t n = ::read(fd, bytes, sizeof bytes);
  if (n > 0) {
    decoder.feed(std::string_view(bytes, static_cast<size_t>(n)));
    lastByte = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    gone = true;
  }
  return true;
}

}  // namespace

KeySource& standardKeyboard() {
  static FdKeyboard keyboard(STDIN_FILENO);
  return keyboard;
}

std::unique_ptr<KeySource> makeFdKeyboard(int fd) { return std::make_unique<FdKeyboard>(fd); }
