/*
 * Sets up the console for a run and restores it at the end, either blanking the screen or keeping
 * its output.
 */
#include "app/ScreenFrame.h"

#include "console/Console.h"
#include "input/ConsoleInput.h"
#include "screen/TextWin.h"

void setUpScreen() {
  setTextColor(15);
  setTextBackground(0);
  setCursorShape(CursorHidden);
  theConsoleInput->setUpperCase(true);
  theTextWin.clear();
}

void endScreen(EndMode mode) {
  setTextColor(7);
  setTextBackground(0);
  setCursorShape(CursorUnderline);
  if (mode == EndMode::ClearScreen) {
    clearWindow();
  } else {
    theTextWin.newline();
    // The terminal cursor follows theTextWin's own cursor, so the shell continues below the last
    // line written.
    moveCursor(theTextWin.cursorCol(), theTextWin.cursorRow());
  }
  flushConsole();
}
