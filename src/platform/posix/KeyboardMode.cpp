// Raw mode of the terminal on standard input, and putting the terminal's own
// mode back on every way out.

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/Keyboard.h"
#include "platform/Terminal.h"

namespace {

struct termios originalMode;
struct termios rawMode;
volatile std::sig_atomic_t haveOriginalMode = 0;
volatile std::sig_atomic_t inRawMode = 0;

// Runs from exit and from fatal signals: tcsetattr only.
void restoreKeyboardMode() {
  if (haveOriginalMode) ::tcsetattr(STDIN_FILENO, TCSANOW, &originalMode);
}

// After a suspension: raw mode again if the program was in it. The shell
// may have changed the terminal's modes meanwhile.
void resumeKeyboardMode() {
  if (inRawMode) ::tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
}

}  // namespace

void enterKeyboardRawMode() {
  if (inRawMode) return;
  struct termios mode;
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;  // not a terminal
  if (!haveOriginalMode) {
    originalMode = mode;
    haveOriginalMode = 1;
  }
  addTerminalRestore(restoreKeyboardMode);
  addTerminalResume(resumeKeyboardMode);
  // Keys arrive byte by byte, unechoed, Enter as CR, Ctrl+S and Ctrl+Q as
  // keys; ISIG stays so Ctrl+C still stops the run through its signal.
  // Output processing is left as it is: it belongs to the screen writer.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  rawMode = mode;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) inRawMode = 1;
}

void leaveKeyboardRawMode() {
  if (!inRawMode) return;
  inRawMode = 0;  // first: a suspension in between must not take raw mode back
  restoreKeyboardMode();
}
