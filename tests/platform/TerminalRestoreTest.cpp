#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "SavedSignals.h"
#include "platform/Terminal.h"

namespace {

std::string ran;
void restoreA() { ran += 'A'; }
void restoreB() { ran += 'B'; }

TEST(TerminalRestoreTest, LastRegisteredRunsFirstAndEachRunsOnce) {
  ran.clear();
  addTerminalRestore(restoreA);
  addTerminalRestore(restoreB);
  addTerminalRestore(restoreA);  // already listed
  runTerminalRestores();
  EXPECT_EQ(ran, "BA");
  runTerminalRestores();
  EXPECT_EQ(ran, "BA");
  addTerminalRestore(restoreA);  // a later registration runs on the next way out
  runTerminalRestores();
  EXPECT_EQ(ran, "BAA");
}

TEST(TerminalSignalsTest, StopAndResizeSignalsSetTheirFlags) {
  SavedSignals saved;
  installSignalHandlers();
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    clearStopRequest();
    EXPECT_FALSE(stopRequested());
    std::raise(signal);
    EXPECT_TRUE(stopRequested());
  }
  clearStopRequest();
  std::raise(SIGWINCH);
  EXPECT_TRUE(takeResizeFlag());
  EXPECT_FALSE(takeResizeFlag());
}

// What SavedSignals keeps must cover what installSignalHandlers changes, or
// a test that installs them leaves the rest of the test program with the
// program's handlers (SIGXFSZ ignored, say). Real-time signals are left out:
// the handlers never touch them.
TEST(TerminalSignalsTest, SavedSignalsPutBackEverySignalTheHandlersChange) {
  auto handlerOf = [](int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
  };
  std::vector<void (*)(int)> before;
  for (int signal = 1; signal < SIGRTMIN; ++signal) before.push_back(handlerOf(signal));
  {
    SavedSignals saved;
    installSignalHandlers();
  }
  for (int signal = 1; signal < SIGRTMIN; ++signal)
    EXPECT_EQ(handlerOf(signal), before[static_cast<size_t>(signal - 1)]) << strsignal(signal);
}

int markerFd = -1;
void writeMarker() { (void)!write(markerFd, "R", 1); }

TEST(TerminalSignalsTest, CrashRunsTheRestoresAndDiesOfTheSignal) {
  for (int signal : {SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(signal);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ends[0]);
      const struct rlimit noCore = {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      markerFd = ends[1];
      installSignalHandlers();
      addTerminalRestore(writeMarker);
      std::raise(signal);
      _exit(0);  // not reached
    }
    close(ends[1]);
    char marker = 0;
    EXPECT_EQ(read(ends[0], &marker, 1), 1);
    EXPECT_EQ(marker, 'R');
    close(ends[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal);
  }
}

void writeSuspended() { (void)!write(markerFd, "R", 1); }
void writeResumed() { (void)!write(markerFd, "C", 1); }

char readMarker(int fd) {
  char marker = 0;
  return read(fd, &marker, 1) == 1 ? marker : '?';
}

// Ctrl+Z: the restores run and the process stops by SIGTSTP, as a shell
// expects; continued, the resumes run, the screen is to be drawn again, and
// the program goes on where it was, its restores still listed for the exit.
TEST(TerminalSignalsTest, SuspendPutsTheTerminalBackAndResumeTakesItAgain) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A stop signal is discarded in an orphaned process group (a run started
    // by setsid, as a scheduler does): a group of its own, whose parent is in
    // another group of the session, always stops.
    setpgid(0, 0);
    close(ends[0]);
    markerFd = ends[1];
    installSignalHandlers();
    addTerminalRestore(writeSuspended);
    addTerminalResume(writeResumed);
    std::raise(SIGTSTP);
    (void)!write(markerFd, takeResizeFlag() ? "W" : "-", 1);
    runTerminalRestores();
    _exit(0);
  }
  close(ends[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  EXPECT_EQ(readMarker(ends[0]), 'R');
  kill(child, SIGCONT);
  EXPECT_EQ(readMarker(ends[0]), 'C');
  EXPECT_EQ(readMarker(ends[0]), 'W');
  EXPECT_EQ(readMarker(ends[0]), 'R');  // the exit still puts the terminal back
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ends[0]);
}

}  // namespace
