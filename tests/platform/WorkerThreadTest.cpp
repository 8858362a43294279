// A worker thread leaves the process's signals to the thread that started
// it, which keeps its own mask as it was.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include "platform/WorkerThread.h"

namespace {

sigset_t currentMask() {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

}  // namespace

TEST(WorkerThread, TakesNoSignalsOfTheProcessButItsOwnFaults) {
  const sigset_t before = currentMask();
  sigset_t worker;
  startWorkerThread([&worker] { worker = currentMask(); }).join();
  const sigset_t after = currentMask();
  struct Case {
    int signalNumber;
    bool blocked;
  };
  const Case cases[] = {{SIGINT, true},  {SIGTERM, true},  {SIGHUP, true},  {SIGWINCH, true},
                        {SIGTSTP, true}, {SIGSEGV, false}, {SIGBUS, false}, {SIGFPE, false},
                        {SIGILL, false}, {SIGABRT, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signalNumber);
    EXPECT_EQ(sigismember(&worker, c.signalNumber) == 1, c.blocked);
    EXPECT_EQ(sigismember(&after, c.signalNumber), sigismember(&before, c.signalNumber));
  }
}
