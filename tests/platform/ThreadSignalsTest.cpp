// Threads started without the program's signals leave them to the thread
// that started them, whose own mask stays as it was.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "platform/ThreadSignals.h"

namespace {

bool blockedHere(int signalNumber) {
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signalNumber) == 1;
}

TEST(ThreadSignalsTest, AHelperThreadBlocksTheSignalsItsStarterTakes) {
  ASSERT_FALSE(blockedHere(SIGINT));
  bool helperBlocks[5] = {};
  bool helperBlocksFaults = true;
  const int signals[5] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP};
  std::thread helper;
  startWithoutSignals([&] {
    helper = std::thread([&] {
      for (int i = 0; i < 5; ++i) helperBlocks[i] = blockedHere(signals[i]);
      helperBlocksFaults = blockedHere(SIGSEGV);
    });
  });
  helper.join();
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(helperBlocks[i]) << signals[i];
    EXPECT_FALSE(blockedHere(signals[i])) << signals[i];
  }
  // A fault in the helper itself still reaches it.
  EXPECT_FALSE(helperBlocksFaults);
}

}  // namespace
