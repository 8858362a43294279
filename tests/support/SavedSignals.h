#pragma once
// SavedSignals: keeps the signal handlers a test replaces (installSignalHandlers)
// and puts them back when it goes, so the rest of the test program still
// dies of Ctrl+C and crashes in the usual way.

#include <signal.h>

#include <array>

class SavedSignals {
 public:
  SavedSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &saved[i]);
  }
  ~SavedSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved[i], nullptr);
  }
  SavedSignals(const SavedSignals&) = delete;
  SavedSignals& operator=(const SavedSignals&) = delete;

 private:
  // Every signal installSignalHandlers changes (TerminalRestoreTest checks it).
  static constexpr std::array<int, 11> kSignals = {SIGINT, SIGTERM, SIGHUP,  SIGWINCH, SIGSEGV, SIGBUS,
                                                   SIGFPE, SIGILL,  SIGABRT, SIGTSTP,  SIGXFSZ};
  std::array<struct sigaction, kSignals.size()> saved{};
};
