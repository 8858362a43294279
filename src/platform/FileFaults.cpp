#include "platform/FileFaults.h"

#include <algorithm>
#include <vector>

namespace {

struct WaitingFault {
  FileOperation operation;
  int remaining;  // operations still to let through, plus one
  int errorNumber;
  std::string pathPart;
};

std::vector<WaitingFault>& waitingFaults() {
  static std::vector<WaitingFault> faults;
  return faults;
}

}  // namespace

void injectFileFault(FileOperation operation, int nth, int errorNumber, const std::string& pathPart) {
  waitingFaults().push_back({operation, nth < 1 ? 1 : nth, errorNumber, pathPart});
}

void clearFileFaults() { waitingFaults().clear(); }

int waitingFileFaults() { return static_cast<int>(waitingFaults().size()); }

int takeFileFault(FileOperation operation, const std::string& hostPath) {
  std::vector<WaitingFault>& faults = waitingFaults();
  if (faults.empty()) return 0;
  int errorNumber = 0;
  for (WaitingFault& fault : faults) {
    if (fault.operation != operation || hostPath.find(fault.pathPart) == std::string::npos) continue;
    if (--fault.remaining == 0 && errorNumber == 0) errorNumber = fault.errorNumber;
  }
  faults.erase(
      std::remove_if(faults.begin(), faults.end(), [](const WaitingFault& f) { return f.remaining <= 0; }),
      faults.end());
  return errorNumber;
}
