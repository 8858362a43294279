#pragma once
// TextWin: a rectangle of the screen used like a small teletype. Text goes in
// at the window's own cursor, runs on to the next row at the right edge and
// scrolls the rectangle up past the bottom. A window has no colours of its
// own: it writes and clears in the console's current attribute.
//
// Every operation that touches the screen saves the console state, works in
// the window's rectangle at the window's cursor, and restores the console
// state (window, attribute, console cursor) before it returns.

#include <cstdint>

#include "console/BaseLib.h"
#include "console/Console.h"
#include "core/KeyCode.h"
#include "core/RWCString.h"

class TextWin : public BaseLib {
 public:
  // Absolute corners; cursor (1,1). Nothing is drawn.
  TextWin(int16_t left, int16_t top, int16_t right, int16_t bottom);
  // All corners 0, cursor (1,1); setRect must follow before any output.
  TextWin();

  // New corners; the cursor stays as it is. Nothing is drawn.
  void setRect(int16_t left, int16_t top, int16_t right, int16_t bottom);

  // Blanks the rectangle; cursor (1,1).
  TextWin& clear();
  // Cursor to column 1 of the next row; on the bottom row the rectangle
  // scrolls up one row instead. The row moved to is not blanked.
  TextWin& newline();
  // Writes the text at the cursor; a tab becomes blanks up to the next column
  // that is a multiple of 8, counted from the cursor as if the text held no
  // other control characters.
  TextWin& write(const char* text);
  TextWin& write(const RWCString& text) { return write(text.data()); }
  // One character; a tab becomes blanks up to the next multiple of 8.
  TextWin& write(char c);
  // Plain decimal digits, "-" before a negative number.
  TextWin& write(int32_t value);

  // Shows an underline cursor at the window's cursor, waits for a key whose
  // character is in `allowed` (any key when null), echoes its low byte in the
  // cursor's cell, hides the cursor and returns the key. The window's cursor
  // does not advance past the echo.
  KeyCode askKey(const char* allowed = nullptr);

  int16_t cursorCol() const { return cursor.col; }
  int16_t cursorRow() const { return cursor.row; }

  ScreenPos cursor{1, 1};  // relative to the window
  ScreenPos topLeft;       // absolute
  ScreenPos bottomRight;   // absolute

 private:
  // The frame of every drawing operation: save, window, cursor.
  void enter();
  // Takes the console cursor as the window's cursor, then restores.
  void leaveAfterWrite();
  TextWin& writeExpanded(const char* text);
};

// With a window: newline and "Press any key..." on it; without one (null):
// "\nPress any key..." at the console cursor. Then waits for any key, not
// echoed, and returns it.
KeyCode pressAnyKey(TextWin* window);

// The window over the whole screen that carries every progress line and
// message of the program.
extern TextWin theTextWin;
