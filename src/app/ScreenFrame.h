#pragma once
// The frame of every run: the screen set up at the start, and restored at the
// end in one of the two end modes.

#include "core/EndMode.h"

// White on black, cursor hidden, typed letters upper-cased for the whole run,
// the screen cleared through theTextWin.
void setUpScreen();
// Grey on black, underline cursor; ClearScreen blanks the screen, KeepOutput
// leaves the output and puts the cursor on the row after the last line written.
void endScreen(EndMode mode);
