#pragma once
// CheckLibrary: the library's part in the unattended check. At the start
// it opens LIBRARY.DB of the data directory (setting aside, with a message,
// one that does not open) and imports the registered catalogues it lacks.
// For each disc catalogued it records the scan's entries, committed only
// when finishDisc() is called after the catalogue took its own name; for
// each disc verified it records where and when the disc was seen.
//
// The library never stops the check: when it cannot be written, the check
// goes on with the catalogues alone and says so.

#include <memory>

#include "catalog/LibraryScanRecorder.h"
#include "core/RWCString.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"

namespace catalog {

class CheckLibrary {
 public:
  void open();

  // The observer to give the catalogue writer of disc `name`; null when the
  // library is not written.
  ScanObserver* startDisc(const RWCString& name);
  // The catalogue of the started disc has its own name: its rows become visible.
  void finishDisc(char driveLetter, int discNumber);
  void discVerified(const RWCString& name, char driveLetter, int discNumber);

 private:
  void report(const RWCString& text);

  // Declared first so that a disc under way is rolled back before the
  // library closes.
  library::Library library_;
  std::unique_ptr<library::DiscRecorder> recorder_;
  std::unique_ptr<LibraryScanRecorder> scan_;
  RWCString discName_;
};

}  // namespace catalog
