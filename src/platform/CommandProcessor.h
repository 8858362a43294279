#pragma once
// The command processor of this machine: the program named by the
// environment variable COMSPEC when that is set and not empty, else "sh"
// found along PATH. A name without "/" is looked up along PATH.
//
// The processor is started directly (no further shell in between) with the
// two arguments "-c" and the command text, inherits the standard streams and
// the environment, and is waited for. Nothing here touches the terminal's
// mode; callers put the terminal into its normal mode first.
//
// Implemented under platform/posix.

#include <optional>
#include <string>

// The host path of the command processor; none when it cannot be found
// (COMSPEC or PATH naming nothing executable).
std::optional<std::string> findCommandProcessor();

// Runs `command` and waits for the processor to end. Returns its exit status
// (0 to 255; 128 + the signal number when a signal ended it), or -1 when no
// processor is found or it cannot be started.
int runCommandProcessor(const std::string& command);

// What a command wrote to its standard output and its standard error.
struct CommandOutput {
  std::string output;
  std::string errors;
};

// The same, with the processor's standard output and standard error each
// taken through a pipe into `captured` instead of going to this process's
// own streams (its standard input is still inherited). Reading ends when the
// processor has ended: what a program it left running in the background
// writes later is not waited for.
int runCommandProcessorCapturing(const std::string& command, CommandOutput& captured);
