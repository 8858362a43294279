// Saving and restoring the console around the drawing of a screen object.

#include "console/BaseLib.h"

void BaseLib::saveConsoleState() { getConsoleState(savedState); }

void BaseLib::restoreConsoleState() {
  setTextAttr(savedState.attribute);
  setWindow(savedState.windowLeft, savedState.windowTop, savedState.windowRight, savedState.windowBottom);
  moveCursor(savedState.cursorCol, savedState.cursorRow);
}

void BaseLib::saveScreen() { readCells(1, 1, kScreenColumns, kScreenRows, screenBuffer); }

void BaseLib::restoreScreen() { writeCells(1, 1, kScreenColumns, kScreenRows, screenBuffer); }
