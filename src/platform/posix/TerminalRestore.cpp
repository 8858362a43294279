// The list of actions that put the terminal back, run on every way out.

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/Terminal.h"

namespace {

// Fixed storage: the list is read from signal handlers, which may not allocate.
constexpr int kMaxRestores = 16;
RestoreAction restores[kMaxRestores];
volatile std::sig_atomic_t restoreCount = 0;
RestoreAction resumes[kMaxRestores];
volatile std::sig_atomic_t resumeCount = 0;
bool exitHandlerPending = false;

void runAtExit() {
  exitHandlerPending = false;
  runTerminalRestores();
}

}  // namespace

void addTerminalRestore(RestoreAction action) {
  for (int i = 0; i < restoreCount; ++i) {
    if (restores[i] == action) return;
  }
  if (restoreCount >= kMaxRestores) return;  // the program registers a handful
  restores[restoreCount] = action;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the slot is filled before it is counted
  restoreCount = restoreCount + 1;
  // Also at normal exit; registered again when actions come after a run of
  // the list (an exit handler registered during exit still runs).
  if (!exitHandlerPending && std::atexit(runAtExit) == 0) exitHandlerPending = true;
}

// Each action is taken off the list before it runs, so that a fatal signal
// in the middle runs only the rest, and a later run does not repeat it.
void runTerminalRestores() {
  while (restoreCount > 0) {
    const int last = restoreCount - 1;
    restoreCount = last;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restores[last]();
  }
}

void addTerminalResume(RestoreAction action) {
  for (int i = 0; i < resumeCount; ++i) {
    if (resumes[i] == action) return;
  }
  if (resumeCount >= kMaxRestores) return;
  resumes[resumeCount] = action;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  resumeCount = resumeCount + 1;
}

// The process goes on after the stop: the list stays for the next way out.
void runTerminalRestoresForSuspend() {
  for (int i = restoreCount - 1; i >= 0; --i) restores[i]();
}

void runTerminalResumes() {
  for (int i = 0; i < resumeCount; ++i) resumes[i]();
}
