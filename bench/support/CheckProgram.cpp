/*
 * Runs the quennet program as a forked child and measures it. Wall time comes from a steady clock
 * read before fork and after wait4. Processor time and peak memory come from the rusage that wait4
 * returns for the child. Before execl the child sets its affinity, working directory, environment
 * and a null stdin and stdout; if any of those steps fails, or exec fails, the child ends with
 * status 127, which the parent reports like any exit status.
 */
#include "CheckProgram.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace bench {

namespace {

// Adds the whole and fractional parts of a timeval: tv_sec 2 and tv_usec 500000 give 2.5 seconds.
double seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

}  // namespace

ProgramRun runCheckProgram(const std::filesystem::path& data, const std::filesystem::path& tree,
                           bool oneCore) {
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (oneCore) {
      cpu_set_t processors;
      CPU_ZERO(&processors);
      CPU_SET(0, &processors);
      // Pid 0 means the calling process, so only the child is confined; the parent that measures
      // it keeps its own affinity.
      if (sched_setaffinity(0, sizeof processors, &processors) != 0) _exit(127);
    }
    if (chdir(data.c_str()) != 0) _exit(127);
    setenv("QUENNET_DRIVE_E", tree.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    // Only stdin and stdout go to /dev/null; stderr stays open, so the child's error text still
    // appears.
    dup2(null, 0);
    dup2(null, 1);
    execl(QUENNET_PROGRAM, QUENNET_PROGRAM, "/C", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.processor = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // On Linux ru_maxrss is in kilobytes, which is why it goes straight into peakKilobytes.
  run.peakKilobytes = usage.ru_maxrss;
  // A child ended by a signal has no exit status and is reported as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

double processorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace bench
