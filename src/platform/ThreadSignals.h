#pragma once
// Helper threads and the program's signals: the stop signals (Ctrl+C, kill,
// hang-up), the resize and the suspend signal are meant for the main thread,
// whose key waits they cut short and which looks at the stop flag. A thread
// started through startWithoutSignals blocks them, so the system hands them
// to the main thread and never cuts a helper's system call short.
//
// Implemented under platform/posix.

#include <functional>

// Calls `start` (which starts threads) with those signals blocked on the
// calling thread, so the threads it starts inherit the block; the calling
// thread's own mask is put back afterwards.
void startWithoutSignals(const std::function<void()>& start);
