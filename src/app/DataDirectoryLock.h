#pragma once
// The one-writer lock of the data directory in the current directory, taken
// by each run mode before it opens a table and held until the process ends.

// Which run asks: the words and the place of the refusal differ.
enum class LockingRun { Check, Editor };

// Takes the lock for the rest of the process. When another run holds it, or
// it cannot be taken, says so and ends the run with the run-abort: the check
// writes one line on theTextWin ("Not started: another Quennet run (process
// 1234) is using this data directory.") and ends with KeepOutput; the editor
// shows the same in a message box over the title screen, waits for a key and
// ends with ClearScreen. Without a CTL directory there is nothing to guard:
// no lock, no message (the run goes on to find its tables missing).
void lockDataDirectory(LockingRun run);
