/*
 * Keeps the faults and holds that tests set for file operations, and answers takeFileFault when
 * its lock-free count is not zero. injectFileFault and holdFileOperations add entries under
 * faultsLock and then refresh that count. take first waits out any hold matching the operation,
 * then counts the operation against each matching fault and removes those that fired.
 * releaseFileOperations and clearFileFaults drop holds and wake every waiting thread so they look
 * again.
 */
#include "platform/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// For example, nth 3 is stored as remaining 3: two matching operations bring it to 2 and 1, and
// the third brings it to 0, fails and removes the fault.
struct WaitingFault {
  FileOperation operation;
  int remaining;  // operations still to let through, plus one
  int errorNumber;
  std::string pathPart;
};

// Directories are read on several threads at once: the list is guarded, and
// a count read without the lock keeps the usual case (no faults) free.
std::mutex faultsLock;

// A function-local static, built on first use.
std::vector<WaitingFault>& waitingFaults() {
  static std::vector<WaitingFault> faults;
  return faults;
}

struct Hold {
  FileOperation operation;
  std::string pathPart;
};
std::vector<Hold> holds;
std::condition_variable holdsReleased;
int held = 0;  // operations waiting on a hold

// Under the lock: what the fast path's count is to say.
void countWaiting() { file_faults::waiting = static_cast<int>(waitingFaults().size() + holds.size()); }

bool isHeld(FileOperation operation, const std::string& hostPath) {
  return std::any_of(holds.begin(), holds.end(), [&](const Hold& hold) {
    return hold.operation == operation && hostPath.find(hold.pathPart) != std::string::npos;
  });
}

}  // namespace

std::atomic<int> file_faults::waiting{0};

void injectFileFault(FileOperation operation, int nth, int errorNumber, const std::string& pathPart) {
  const std::lock_guard<std::mutex> guard(faultsLock);
  // An nth below 1 is taken as 1, so the fault fires on the very next matching operation.
  waitingFaults().push_back({operation, nth < 1 ? 1 : nth, errorNumber, pathPart});
  countWaiting();
}

void holdFileOperations(FileOperation operation, const std::string& pathPart) {
  const std::lock_guard<std::mutex> guard(faultsLock);
  holds.push_back({operation, pathPart});
  countWaiting();
}

void releaseFileOperations(const std::string& pathPart) {
  const std::lock_guard<std::mutex> guard(faultsLock);
  // An empty part removes every hold; otherwise only holds whose part equals it exactly, not those
  // containing it.
  holds.erase(std::remove_if(holds.begin(), holds.end(),
                             [&](const Hold& hold) { return pathPart.empty() || hold.pathPart == pathPart; }),
              holds.end());
  countWaiting();
  holdsReleased.notify_all();
}

int heldFileOperations() {
  const std::lock_guard<std::mutex> guard(faultsLock);
  return held;
}

void clearFileFaults() {
  const std::lock_guard<std::mutex> guard(faultsLock);
  waitingFaults().clear();
  holds.clear();
  countWaiting();
  holdsReleased.notify_all();
}

int waitingFileFaults() {
  const std::lock_guard<std::mutex> guard(faultsLock);
  return static_cast<int>(waitingFaults().size());
}

int file_faults::take(FileOperation operation, const std::string& hostPath) {
  std::unique_lock<std::mutex> lock(faultsLock);
  if (isHeld(operation, hostPath)) {
    ++held;
    // The lock is released while waiting; after ten seconds the operation goes on even if the hold
    // is still there.
    holdsReleased.wait_for(lock, std::chrono::seconds(10), [&] { return !isHeld(operation, hostPath); });
    --held;
  }
  std::vector<WaitingFault>& faults = waitingFaults();
  int errorNumber = 0;
  for (WaitingFault& fault : faults) {
    if (fault.operation != operation || hostPath.find(fault.pathPart) == std::string::npos) continue;
    // Every matching fault counts this operation; when several reach zero at once, the first in
    // the list gives the error.
    if (--fault.remaining == 0 && errorNumber == 0) errorNumber = fault.errorNumber;
  }
  faults.erase(
      std::remove_if(faults.begin(), faults.end(), [](const WaitingFault& f) { return f.remaining <= 0; }),
      faults.end());
  // Once the list and holds are empty, the fast path again costs a single load.
  countWaiting();
  return errorNumber;
}
