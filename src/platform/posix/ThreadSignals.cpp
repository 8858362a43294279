/*
 * Runs a start function with SIGINT, SIGTERM, SIGHUP, SIGWINCH and SIGTSTP blocked in the calling
 * thread, so that threads it creates begin with them blocked.
 */
#include "platform/ThreadSignals.h"

#include <signal.h>

#include <initializer_list>

void startWithoutSignals(const std::function<void()>& start) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP}) sigaddset(&blocked, s);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  // The destructor puts the earlier mask back on both a normal return and an exception from start.
  struct Restore {
    const sigset_t& mask;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};
  start();
}
