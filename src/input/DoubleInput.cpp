/*
 * Binds a real-number field to the caller's double: show writes it formatted with the field's
 * decimals, edit runs editReal on it, and check asks the optional realCheck hook.
 */
#include "input/DoubleInput.h"

#include "console/Console.h"
#include "input/ConsoleInput.h"

DoubleInput::DoubleInput(double& variable, int fieldWidth, int places)
    : InputField(fieldWidth), value(&variable), decimals(places) {}

void DoubleInput::show() {
  showLabel();
  openField();
  writeText(locale.asString(*value, decimals).data());
  restoreConsoleState();
}

KeyCode DoubleInput::edit() {
  openField();
  // editReal stores the parsed text back into the variable whichever key ends the edit, and
  // redraws it reformatted.
  const KeyCode key = theConsoleInput->editReal(*value, width, decimals);
  restoreConsoleState();
  return key;
}

int DoubleInput::check() { return realCheck ? realCheck(value) : 0; }
