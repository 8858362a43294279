/*
 * Counts the processors this process may run on from its affinity mask, falling back to the
 * hardware count, then 1.
 */
#include "platform/Processors.h"

#include <sched.h>

#include <thread>

int processorsAvailable() {
  cpu_set_t processors;
  CPU_ZERO(&processors);
  if (sched_getaffinity(0, sizeof processors, &processors) == 0) {
    const int count = CPU_COUNT(&processors);
    if (count > 0) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}
