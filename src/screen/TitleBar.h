#pragma once
// The background of the interactive screen and the program's title line.

#include "core/RWCString.h"

// The text that follows the title on the title line (at most 51 characters,
// so that the line fits in 80 columns).
extern const char kTitleBarText[];

// Fills rows 1 to 24 with the light shade (176) in light blue on light grey
// (0x79) and row 25 with the title line in red on light grey (0x74): a blank,
// the title (the blank and title together cut to 28 characters), the fixed
// text, blanks to column 80. One writeCells; the console's window, attribute
// and cursor do not change.
void drawTitleBar(const RWCString& title);
