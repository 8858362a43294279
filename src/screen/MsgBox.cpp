/*
 * Wraps each text operation of the box's inner window between applyColors and restoreConsoleState,
 * so the box's colours apply only during that one call.
 */
#include "screen/MsgBox.h"

MsgBox::MsgBox(int left, int top, int right, int bottom)
    : PopBox(left, top, right, bottom), inner(left + 1, top + 1, right - 1, bottom - 1) {}

void MsgBox::display() {
  showBox();
  clear();
}

void MsgBox::applyColors() {
  // The state saved here is what restoreConsoleState brings back, so each call below pairs one
  // applyColors with one restore.
  saveConsoleState();
  setTextColor(fgColor);
  setTextBackground(bgColor);
}

void MsgBox::clear() {
  applyColors();
  inner.clear();
  restoreConsoleState();
}

MsgBox& MsgBox::newline() {
  applyColors();
  inner.newline();
  restoreConsoleState();
  return *this;
}

MsgBox& MsgBox::write(const char* text) {
  applyColors();
  inner.write(text);
  restoreConsoleState();
  return *this;
}

KeyCode MsgBox::askKey(const char* allowed) {
  applyColors();
  const KeyCode key = inner.askKey(allowed);
  restoreConsoleState();
  return key;
}
