/*
 * Binds a text field to the caller's string: show writes the text, edit runs editString on it,
 * check asks the optional strCheck hook.
 */
#include "input/StrInput.h"

#include "console/Console.h"
#include "input/ConsoleInput.h"

StrInput::StrInput(RWCString& variable, int fieldWidth) : InputField(fieldWidth), value(&variable) {}

void StrInput::show() {
  showLabel();
  openField();
  // Written whole, even when it is longer than the field's width.
  writeText(value->data());
  restoreConsoleState();
}

KeyCode StrInput::edit() {
  openField();
  const KeyCode key = theConsoleInput->editString(*value, width);
  restoreConsoleState();
  return key;
}

int StrInput::check() { return strCheck ? strCheck(value) : 0; }
