#pragma once
// What the benchmarks share: running "quennet /C" as a child and measuring
// it, and the processor time of this process or one of its threads.

#include <sys/resource.h>

#include <filesystem>

namespace bench {

struct ProgramRun {
  double seconds = 0;
  double processor = 0;  // user and system time of all its threads
  long peakKilobytes = 0;
  int status = -1;
};

// "quennet /C" run in the data directory `data` (control tables already
// made) with `tree` as drive E, its transcript thrown away; with `oneCore`,
// confined to processor 0 as `taskset -c 0` would confine it.
ProgramRun runCheckProgram(const std::filesystem::path& data, const std::filesystem::path& tree,
                           bool oneCore);

// Processor seconds (user and system) of this process (RUSAGE_SELF) or of
// the calling thread (RUSAGE_THREAD).
double processorSeconds(int who = RUSAGE_SELF);

}  // namespace bench
