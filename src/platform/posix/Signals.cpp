// Signal handling: the stop request (Ctrl+C, kill, hang-up), the resize flag,
// and putting the terminal back before the process dies of a fatal signal.

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "platform/Terminal.h"

namespace {

volatile std::sig_atomic_t stopFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;

void onStop(int) { stopFlag = 1; }
void onResize(int) { resizeFlag = 1; }

// When the program is not the leader of its job (a script started it), the
// shell takes the terminal back as soon as the leader stops, maybe before
// this process has put it back: with SIGTTOU blocked, the terminal's modes
// and look are set all the same, instead of this process stopping half way.
void putTerminalBackForSuspend() {
  sigset_t terminalStops;
  sigemptyset(&terminalStops);
  sigaddset(&terminalStops, SIGTTOU);
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &terminalStops, &before);
  runTerminalRestoresForSuspend();
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Ctrl+Z: the terminal as the shell expects it, then the stop itself, done by
// the signal's default action (so the shell sees the job stopped by SIGTSTP).
// Execution goes on here when the process is continued (fg or bg).
void onSuspend(int signalNumber) {
  const int savedErrno = errno;
  putTerminalBackForSuspend();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction mine {};
  ::sigaction(signalNumber, &byDefault, &mine);
  sigset_t justThis;
  sigemptyset(&justThis);
  sigaddset(&justThis, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &justThis, nullptr);
  ::raise(signalNumber);  // stops here until SIGCONT
  ::sigprocmask(SIG_BLOCK, &justThis, nullptr);
  ::sigaction(signalNumber, &mine, nullptr);
  runTerminalResumes();
  resizeFlag = 1;  // the whole screen is drawn again at the next flush
  errno = savedErrno;
}

// The handler is reset to the default on entry (SA_RESETHAND), so raising the
// signal again ends the process the way the signal would have, core included.
void onFatal(int signalNumber) {
  runTerminalRestores();
  ::raise(signalNumber);
}

void install(int signalNumber, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signalNumber, &action, nullptr);
}

// A stack overflow must still reach the fatal handler.
void useAlternateSignalStack() {
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
}

}  // namespace

void installSignalHandlers() {
  useAlternateSignalStack();
  // No SA_RESTART: a key wait cut short by the signal looks at the flag at once.
  for (int s : {SIGINT, SIGTERM, SIGHUP}) install(s, onStop, 0);
  install(SIGWINCH, onResize, SA_RESTART);
  // No SA_RESTART either: a key wait ends at once and redraws after a resume.
  install(SIGTSTP, onSuspend, 0);
  // A write past the file size limit must fail with EFBIG and be handled
  // like any other failed write, not end the process.
  install(SIGXFSZ, SIG_IGN, 0);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    install(s, onFatal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  }
}

bool stopRequested() { return stopFlag != 0; }

void clearStopRequest() { stopFlag = 0; }

bool takeResizeFlag() {
  if (!resizeFlag) return false;
  resizeFlag = 0;
  return true;
}
