#pragma once
// The changer command: a multi-disc changer shows one disc at a time under its
// drive letter, and a program of the changer's brings a chosen disc into
// place. The settings table holds the command template (XDISK_CMD) with the
// placeholders "%DRIVE%" and "%DISKNUM%".

#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"
#include "screen/BaseLib.h"

namespace catalog {

// True for a letter A to Z (either case): the only drive letters that are put
// into a command line, so that a table field cannot bring shell syntax into it.
bool isDriveLetter(char c);

// The template with the first "%DRIVE%" (exact case) replaced by the drive
// letter and then the first "%DISKNUM%" by the disc number in plain decimal
// digits. Further occurrences, placeholders in other cases and all other text
// stay as they are; nothing is quoted.
RWCString fillChangerTemplate(const RWCString& commandTemplate, char driveLetter, int discNumber,
                              const RWLocaleSnapshot& locale);

// The command line as run: " > /dev/null" appended unless the text holds a
// ">" anywhere (the command's own redirection).
RWCString withOutputDiscarded(const RWCString& command);

// Runs `command` (after withOutputDiscarded) through the command processor
// and waits for it. The screen is kept in `keeper`'s screen buffer and drawn
// again afterwards; while the command runs the terminal is in its normal mode
// with the cursor visible. When standard output is not a terminal (a log),
// what the command writes is gathered and written, after it has ended, as
// lines of their own to where it would have gone, so that it never splits a
// progress line. Returns the command's exit status, or -1 when no command
// processor is found.
int runCommandKeepingScreen(BaseLib& keeper, const RWCString& command);

}  // namespace catalog
