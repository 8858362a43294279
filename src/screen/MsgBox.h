#pragma once
// MsgBox: a PopBox with a text window over its interior, for dialogs. Texts
// are written and cleared in the box's colours; every operation leaves the
// console's window, attribute and cursor as it found them.

#include "console/BaseLib.h"
#include "core/KeyCode.h"
#include "core/RWCString.h"
#include "screen/PopBox.h"
#include "screen/TextWin.h"

class MsgBox : public PopBox, public BaseLib {
 public:
  // A box over (left,top)-(right,bottom), yellow on blue; its text window
  // covers (left+1,top+1)-(right-1,bottom-1) with its cursor at (1,1).
  // Draws nothing.
  MsgBox(int left, int top, int right, int bottom);

  // showBox (what the box covers is kept), then clear.
  void display();
  // Blanks the interior in the box's colours; the text cursor goes to (1,1).
  void clear();
  // The interior's newline and write, in the box's colours; they return the
  // box so that a line is written as one chain.
  MsgBox& newline();
  MsgBox& write(const char* text);
  // Waits for a key whose character is in `allowed` (any key when none),
  // echoes its character at the text cursor, returns its full code.
  KeyCode askKey(const char* allowed);

  // Saves the console state into the box and sets the box's colours as the
  // current ones. The operations above end with restoreConsoleState.
  void applyColors();

  TextWin inner;
};
