// The key questions of text windows: askKey and pressAnyKey. Kept apart from
// the drawing so that a window that only writes needs no keyboard.

#include "input/ConsoleInput.h"
#include "screen/TextWin.h"

KeyCode TextWin::askKey(const char* allowed) {
  enter();
  setCursorShape(CursorUnderline);
  const KeyCode key = theConsoleInput->getKey(allowed);
  writeChar(static_cast<char>(key & 0xFF));
  setCursorShape(CursorHidden);
  restoreConsoleState();
  return key;
}

KeyCode pressAnyKey(TextWin* window) {
  if (window) {
    window->newline().write("Press any key...");
  } else {
    writeText("\nPress any key...");
  }
  return theConsoleInput->getKey(nullptr);
}
