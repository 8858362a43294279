#pragma once
// The first-run dialog of the interactive mode: on an empty changer table it
// explains what the table is for, lets the user stop, and otherwise stores the
// drive letter and disc number of the first CD-ROM drive as its first record.

#include "tables/DataFile.h"

// Shows the dialog in a box (15,6)-(65,16) over the screen and asks "Add disk
// now (Y/N)?". N (or n): throws the run-abort EndMode::ClearScreen; the table
// is not touched. Y (or y): asks for the drive letter (again until one is
// typed) and the disc number, appends one record with both, and puts back the
// screen under the box. Requires `changerTable` open.
void firstRunSetup(DataFile& changerTable);
