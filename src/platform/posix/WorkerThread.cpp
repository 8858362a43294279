#include "platform/WorkerThread.h"

#include <pthread.h>
#include <signal.h>

std::thread startWorkerThread(std::function<void()> work) {
  // A new thread starts with its creator's signal mask: blocked here for the
  // moment of the creation, the process's signals stay with this thread.
  sigset_t blocked;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&blocked, fault);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &blocked, &before);
  std::thread thread;
  try {
    thread = std::thread(std::move(work));
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    throw;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return thread;
}
