/*
 * Lays out and paints the common part of every field: its label, its place and its entry-area
 * colours. The subclasses' show and edit call showLabel and openField, then restoreConsoleState.
 */
#include "input/InputField.h"

#include "console/Console.h"

InputField::InputField(int fieldWidth) : width(fieldWidth) {}

void InputField::setLabel(const char* text) {
  label = text ? text : "";
  label.append(' ');
}

void InputField::setPosition(int column, int line) {
  col = static_cast<int16_t>(column);
  row = static_cast<int16_t>(line);
}

void InputField::setColors(int text, int back) {
  textColor = text & 0xFF;
  backColor = back & 0xFF;
}

void InputField::showLabel() {
  moveCursor(col, row);
  writeText(label.data());
}

void InputField::openField() {
  saveConsoleState();
  // The entry area begins just after the label: at col 5 with the label "Name " (five characters)
  // it starts at column 10.
  const int areaCol = col + static_cast<int>(label.length());
  if (textColor != -1) {
    setTextColor(textColor);
    setTextBackground(backColor);
    moveCursor(areaCol, row);
    // A zero or negative width paints no blanks.
    writeText(RWCString(static_cast<size_t>(width > 0 ? width : 0), ' ').data());
  }
  moveCursor(areaCol, row);
}
