#pragma once
// The process's terminal as the layers above see it: whether there is one,
// how to send bytes to it, and the ways out that must put it back.
// Implemented under platform/posix; nothing above this layer includes a
// system header for the terminal.

#include <cstddef>

// True when standard output is a terminal (else output is a transcript).
bool outputIsTerminal();
// True when the terminal's locale wants UTF-8 (else ASCII look-alikes).
bool terminalIsUtf8();
// Writes all bytes to standard output (retrying short writes).
void writeOutput(const char* bytes, size_t length);
// The same to standard error.
void writeErrorOutput(const char* bytes, size_t length);
// True when standard error is the same file or pipe as standard output (a
// log taken with "> log 2>&1"), so that what goes to one lands in the other.
bool errorOutputIsOutput();
// The terminal's size in cells; 80 x 25 when it cannot be read.
void terminalSize(int& columns, int& rows);

// Restore actions run once on every way out: normal exit, the end of a run,
// a fatal signal (crash). The last registered runs first. Actions must be
// async-signal-safe (write(2) of prepared bytes, tcsetattr).
using RestoreAction = void (*)();
void addTerminalRestore(RestoreAction action);
void runTerminalRestores();

// Suspension (Ctrl+Z, SIGTSTP): before the process stops, the restore actions
// run (last registered first) and stay listed; after it is continued, the
// resume actions run (first registered first) and the resize flag is set, so
// that the next flush draws the whole screen again. Resume actions must be
// async-signal-safe as well.
void addTerminalResume(RestoreAction action);
void runTerminalRestoresForSuspend();
void runTerminalResumes();

// Signals: SIGINT, SIGTERM and SIGHUP set the stop flag; SIGWINCH sets the
// resize flag; SIGXFSZ is ignored (the write then fails); SIGTSTP puts the
// terminal back, stops the process and, once it is continued, takes the
// terminal again (see Suspension above); SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT run the restore actions and then die with the signal. Installed
// once at start-up.
void installSignalHandlers();
bool stopRequested();
// Forgets a stop request (tests that raise the stop signal on purpose).
void clearStopRequest();
// True once per resize: reading clears the flag.
bool takeResizeFlag();
