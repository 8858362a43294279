#pragma once
// The keyboard as the layers above see it: a source of decoded keys that can
// be waited on for a bounded time. The process's own keyboard is standard
// input (implemented under platform/posix); tests put a scripted source in
// its place (see the input layer's setKeySource).

#include <memory>

#include "core/KeyCode.h"

enum class KeyWait {
  Key,      // a complete key was taken; it is in `key`
  Nothing,  // no complete key within the time (or a signal cut the wait short)
  Gone,     // the keyboard has ended (end of input or a read error); it stays gone
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits up to `timeoutMs` milliseconds for a complete key without spinning.
  // Returns at once with Key when one is already waiting, with Gone when the
  // keyboard has ended and no key is left.
  virtual KeyWait waitKey(int timeoutMs, KeyCode& key) = 0;
};

// The keyboard of this process: standard input. While it waits, a terminal is
// in raw mode (see enterKeyboardRawMode). One object for the whole run.
KeySource& standardKeyboard();

// A keyboard reading the open file descriptor `fd` (not owned: the caller
// closes it after the source is gone). Used for standard input and by tests
// of the reader on pipes. Raw mode is only ever set on standard input.
std::unique_ptr<KeySource> makeFdKeyboard(int fd);

// Raw mode of the terminal on standard input: no line buffering, no echo, no
// CR-to-LF or flow control; the signal keys (Ctrl+C) still raise signals.
// enterKeyboardRawMode also registers, once, a terminal restore action that
// puts the terminal's own mode back on every way out. Both do nothing when
// standard input is not a terminal, and nothing when already in that mode.
// leaveKeyboardRawMode is for running a child process on the terminal; the
// next key wait enters raw mode again.
void enterKeyboardRawMode();
void leaveKeyboardRawMode();
