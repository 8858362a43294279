#include "platform/FileFaults.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace {

struct WaitingFault {
  FileOperation operation;
  int remaining;  // operations still to let through, plus one
  int errorNumber;
  std::string pathPart;
};

// Directories are read on several threads at once: the list is guarded, and
// a count read without the lock keeps the usual case (no faults) free.
std::mutex faultsLock;

std::vector<WaitingFault>& waitingFaults() {
  static std::vector<WaitingFault> faults;
  return faults;
}

}  // namespace

std::atomic<int> file_faults::waiting{0};

void injectFileFault(FileOperation operation, int nth, int errorNumber, const std::string& pathPart) {
  const std::lock_guard<std::mutex> guard(faultsLock);
  waitingFaults().push_back({operation, nth < 1 ? 1 : nth, errorNumber, pathPart});
  file_faults::waiting = static_cast<int>(waitingFaults().size());
}

void clearFileFaults() {
  const std::lock_guard<std::mutex> guard(faultsLock);
  waitingFaults().clear();
  file_faults::waiting = 0;
}

int waitingFileFaults() { return file_faults::waiting; }

int file_faults::take(FileOperation operation, const std::string& hostPath) {
  const std::lock_guard<std::mutex> guard(faultsLock);
  std::vector<WaitingFault>& faults = waitingFaults();
  int errorNumber = 0;
  for (WaitingFault& fault : faults) {
    if (fault.operation != operation || hostPath.find(fault.pathPart) == std::string::npos) continue;
    if (--fault.remaining == 0 && errorNumber == 0) errorNumber = fault.errorNumber;
  }
  faults.erase(
      std::remove_if(faults.begin(), faults.end(), [](const WaitingFault& f) { return f.remaining <= 0; }),
      faults.end());
  file_faults::waiting = static_cast<int>(faults.size());
  return errorNumber;
}
