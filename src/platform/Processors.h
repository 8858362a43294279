#pragma once
// How many processors this process may run on (its affinity mask, as
// `taskset` sets it), at least 1.
//
// Implemented under platform/posix.

int processorsAvailable();
