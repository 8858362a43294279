/*
 * Binds an integer field to the caller's int32_t: show writes its decimal digits, edit runs
 * editInt on it, and check asks the optional intCheck hook.
 */
#include "input/IntInput.h"

#include "console/Console.h"
#include "input/ConsoleInput.h"

IntInput::IntInput(int32_t& variable, int fieldWidth) : InputField(fieldWidth), value(&variable) {}

void IntInput::show() {
  showLabel();
  openField();
  // Widened to long for the locale's integer formatter.
  writeText(locale.asString(static_cast<long>(*value)).data());
  restoreConsoleState();
}

KeyCode IntInput::edit() {
  openField();
  const KeyCode key = theConsoleInput->editInt(*value, width);
  restoreConsoleState();
  return key;
}

int IntInput::check() { return intCheck ? intCheck(value) : 0; }
