#pragma once
// How the unattended check gives up: its message on a fresh line of
// theTextWin, then the run-abort KeepOutput, so that the output stays.

#include "core/RWCString.h"

namespace catalog {

// Writes "Aborting: " + `reason` on a new line of theTextWin and throws
// EndMode::KeepOutput.
[[noreturn]] void abortCheck(const RWCString& reason);

// The same after a pause of `pauseMs` milliseconds with the screen presented,
// so that the message can be read before the run ends.
[[noreturn]] void abortCheckAfterPause(const RWCString& reason, int pauseMs);

// Tests that end many checks this way turn the pauses off (true) and on again.
void skipAbortPauses(bool skip);

}  // namespace catalog
