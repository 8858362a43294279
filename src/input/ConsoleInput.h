#pragma once
// ConsoleInput: the keyboard input of the text console. It reads single keys
// and edits a text, an integer, a real number or a yes/no value in place, on
// one line at the cursor of the current window, in the current colours.
//
// Every edit: remembers where the cursor is, writes the value there, shows the
// cursor (block in insert mode, underline in overwrite mode) and reads keys
// until Enter or a break key. A first key that types replaces the old value;
// any other first key edits it. The value is stored however the edit ends;
// the cursor is hidden afterwards and the ending key returned. The field is
// `width` cells: the cursor never leaves it and, once it sits on the last
// cell, each further character replaces the last one.
//
// Editing keys: Backspace, Delete, Home, End, Left, Right, and Insert, which
// toggles insert and overwrite mode for this and every later edit. A failed
// read (-1) is ignored like any other key that means nothing here.

#include <functional>

#include "input/BaseInput.h"

class ConsoleInput : public BaseInput {
 public:
  ConsoleInput() = default;
  ~ConsoleInput() override = default;

  // No set (nullptr): the next key, whatever it is. A set: the next key whose
  // character (1 to 255) occurs in it, compared exactly; upper-casing does not apply.
  KeyCode getKey(const char* allowed) override;
  // Printable characters 32 to 126 are typed; others are editing keys or ignored.
  KeyCode editString(RWCString& value, int width) override;
  // Digits are typed, "-" only at the first position; the text is converted
  // as a decimal integer (no digit: 0).
  KeyCode editInt(int32_t& value, int width) override;
  // Decimal text with a point. With `decimals` > 0 the point stays, exactly
  // `decimals` digits follow it (overwritten, never more), and digits before it
  // are limited to width - decimals - 1; with 0 decimals up to six are shown.
  // The value is shown again, reformatted, when the edit ends.
  KeyCode editReal(double& value, int width, int decimals) override;
  // One cell, "Y" or "N"; Y, y, N, n replace it, every other key is ignored.
  KeyCode editLogical(int32_t& value) override;

 protected:
  // Puts one typed character at the cursor (insert or overwrite), within `width`.
  void insertChar(char c, int width);
  // Carries out one editing key; keys without meaning here change nothing.
  void editKey(KeyCode key, int width);

  int16_t startCol = 0;  // window-relative cell where the edit began
  int16_t startRow = 0;
  int16_t cursorPos = 0;  // 0-based index of the cursor in buffer

 private:
  void beginEdit(const RWCString& text);
  void clearOldValue();
  KeyCode runKeys(KeyCode first, const std::function<void(KeyCode)>& handle);
  void placeCursor();
  void redrawFromCursor(bool eraseFreedCell);
  void showInsertMode();

  void handleRealKey(KeyCode key, int width, int decimals);
  void typeRealChar(char c, int width, int decimals);
  void removeKeepingDecimals(KeyCode key);
  void showReal(double value, int width, int decimals);
};

// The one keyboard reader of the program, created at start-up (after the text
// window, before the table engine context) and never destroyed.
extern ConsoleInput* theConsoleInput;
