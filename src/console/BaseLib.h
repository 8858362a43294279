#pragma once
// BaseLib: the root of every screen-aware object. It carries the locale's
// formatting conventions, room to save the console state and room to save the
// whole screen, so that an object can leave the console as it found it.
//
// Discipline: an operation that draws calls saveConsoleState first and
// restoreConsoleState last; a save and its restore use this object's one
// savedState, so they do not nest within one object.

#include <cstdint>

#include "console/Console.h"
#include "core/RWLocaleSnapshot.h"

class BaseLib {
 public:
  BaseLib() = default;  // nothing on screen

  // savedState := the console state (window, attributes, cursor).
  void saveConsoleState();
  // Attribute, then window, then cursor (relative to that window) as saved.
  // The cursor shape is not part of the state and stays as it is.
  // Requires an earlier saveConsoleState on this object.
  void restoreConsoleState();
  // screenBuffer := the cells of the whole 80 x 25 screen.
  void saveScreen();
  // The whole screen := screenBuffer; the cursor does not move.
  // Requires an earlier saveScreen on this object.
  void restoreScreen();

  // Integers as plain decimal digits, "-" before negatives, no grouping.
  RWLocaleSnapshot locale;
  ConsoleState savedState{};
  uint8_t screenBuffer[kScreenBufferBytes] = {};
};
