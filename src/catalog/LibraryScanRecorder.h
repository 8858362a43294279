#pragma once
// LibraryScanRecorder: hands what a catalogue scan finds to the library.
// It follows the scan's directories to give each entry its full path from
// the disc's root in host bytes, and writes every file and directory through
// a DiscRecorder; the disc is committed only once its catalogue has its own
// name (see DriveChecker).

#include <string>

#include "catalog/ScanObserver.h"
#include "library/DiscRecorder.h"

namespace catalog {

class LibraryScanRecorder : public ScanObserver {
 public:
  explicit LibraryScanRecorder(library::DiscRecorder& recorder) : recorder_(recorder) {}

  void fileFound(const DirectoryEntry& entry) override;
  void directoryEntered(const DirectoryEntry& entry) override;
  void directoryLeft() override;

 private:
  library::LibraryEntry rowOf(const DirectoryEntry& entry, bool isDirectory) const;

  library::DiscRecorder& recorder_;
  std::string path_ = "/";
};

}  // namespace catalog
