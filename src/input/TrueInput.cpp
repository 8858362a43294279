/*
 * Binds a one-cell yes/no field to the caller's int32_t: any nonzero value shows "Y", edit runs
 * editLogical, check asks logicalCheck.
 */
#include "input/TrueInput.h"

#include "console/Console.h"
#include "input/ConsoleInput.h"

// The width is fixed at one cell, matching the single cell editLogical edits.
TrueInput::TrueInput(int32_t& variable) : InputField(1), value(&variable) {}

void TrueInput::show() {
  showLabel();
  openField();
  writeText(*value ? "Y" : "N");
  restoreConsoleState();
}

KeyCode TrueInput::edit() {
  openField();
  const KeyCode key = theConsoleInput->editLogical(*value);
  restoreConsoleState();
  return key;
}

int TrueInput::check() { return logicalCheck ? logicalCheck(value) : 0; }
