#pragma once
// WorkerThread: a thread for work beside the main one (the library's
// recorder). It takes none of the signals sent to the process (the stop
// request, a resize, a suspend): those go to the main thread, which alone
// draws on the terminal and whose waits they are meant to cut short. Faults
// of the worker's own code (a bad address, an abort) still reach their
// handlers.

#include <functional>
#include <thread>

// Starts `work` on a new thread. Throws std::system_error when no thread can
// be had.
std::thread startWorkerThread(std::function<void()> work);
