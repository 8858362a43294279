#pragma once
// readKey: the one wait for a key of the whole program, and what it does
// besides waiting: it keeps the screen presented, answers a resize, and ends
// the run when the keyboard is gone or a stop signal has come.

#include "core/EndMode.h"
#include "core/KeyCode.h"

class KeySource;

// Waits until a key is typed and returns its code; echoes nothing and does
// not touch the screen's contents. While it waits it flushes the console,
// redraws it after a terminal resize, and sleeps in steps of 25 ms.
//   - Keyboard gone (end of input, a read error): the first read gives -1
//     (kKeyFailed) at once; the next read throws the run-abort KeepOutput.
//   - A stop signal (SIGINT, SIGTERM, SIGHUP) throws the run-abort with the
//     stop end mode (setStopEndMode).
// After one run-abort has been thrown from here, every later read gives -1 at
// once: the run is ending, and a wait (say, in an error report at exit) must
// neither hang nor throw a second time.
KeyCode readKey();

// The end mode the run-abort of a stop signal carries: ClearScreen in the
// interactive mode, KeepOutput (the default) in the unattended mode.
void setStopEndMode(EndMode mode);
EndMode stopEndMode();

// Where keys come from: `source`, or the process's keyboard (standard input)
// when none. Switching forgets a keyboard-gone state and an earlier run-abort.
// The caller keeps `source` alive while it is installed.
void setKeySource(KeySource* source);
