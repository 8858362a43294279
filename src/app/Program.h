#pragma once
// The entry function: answers "--help" and "--version" as the first argument
// on standard output and returns, touching nothing else (InfoRequest.h).
// Otherwise it sets up the screen, runs the mode that the first argument
// chooses ("/C", in either case, for the unattended check; anything else for
// the interactive editor), restores the screen and returns 0 on every path.
// The run-abort (a thrown EndMode) is caught here and nowhere else.

int quennetMain(int argc, char** argv);
