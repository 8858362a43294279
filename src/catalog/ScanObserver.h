#pragma once
// ScanObserver: what the catalogue writer tells about the scan besides its
// records, for a reader that wants more than a catalogue can hold (full host
// names, 64-bit sizes, times, directories). It sees the entries in the
// order they are catalogued; the writer's records and progress lines do not
// depend on it.

#include "platform/DirectorySearch.h"

namespace catalog {

class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  // A file that was given a record.
  virtual void fileFound(const DirectoryEntry& entry) = 0;
  // A directory about to be scanned: its entries follow until directoryLeft().
  virtual void directoryEntered(const DirectoryEntry& entry) = 0;
  virtual void directoryLeft() = 0;
  // Every entry was told: the catalogue is being finished (it may still
  // fail to be). Whoever observes may finish its own work meanwhile.
  virtual void scanEnded() {}
};

}  // namespace catalog
