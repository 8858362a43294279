#pragma once
// CheckLibrary: the library's part in the unattended check. At the start
// it opens LIBRARY.DB of the data directory (setting aside, with a message,
// one that does not open) and imports the registered catalogues it lacks.
// For each disc catalogued it records the scan's entries on a thread beside
// the scan (LibraryScanRecorder), committed only when finishDisc() is called
// after the catalogue took its own name; for each disc verified it records
// where and when the disc was seen.
//
// The library never stops the check: when it cannot be written, the check
// goes on with the catalogues alone and says so, and a disc whose rows
// cannot all be written has none.

#include <memory>
#include <string>

#include "catalog/LibraryScanRecorder.h"
#include "core/RWCString.h"
#include "library/Library.h"

namespace catalog {

class CheckLibrary {
 public:
  CheckLibrary() = default;
  // Rolls back a disc under way, waits for the tidying, and brings the
  // name lists' mirror up to the library's state (the catalogues imported
  // or a disc's rows removed since the last tidying change it).
  ~CheckLibrary();
  CheckLibrary(const CheckLibrary&) = delete;
  CheckLibrary& operator=(const CheckLibrary&) = delete;

  void open();

  // The observer to give the catalogue writer of disc `name`; null when the
  // library is not written. A disc started and not finished (the scan
  // failed or was stopped) is rolled back at the next start or at the end.
  ScanObserver* startDisc(const RWCString& name);
  // The catalogue of the started disc has its own name: once every entry is
  // written, its rows become visible. A disc that could not be recorded
  // whole has no rows at all (the next check imports its catalogue), and
  // the line "Library: cannot record " + name + ": " + the reason says so
  // (ending "; its earlier rows are kept" when not even those could be
  // removed).
  void finishDisc(char driveLetter, int discNumber);
  void discVerified(const RWCString& name, char driveLetter, int discNumber);

 private:
  void report(const RWCString& text);
  // The started disc gets no rows: says so, with `problem` (the reason).
  void leaveOut(const std::string& problem);

  // The connection is the tidying recorder's until it ends.
  void waitForTidying();

  // Declared first so that a disc under way is rolled back, and the
  // tidying after the last disc's commit ends, before the library closes.
  library::Library library_;
  std::unique_ptr<LibraryScanRecorder> recorder_;  // the disc under way
  // The last disc committed, while its recorder's thread tidies the
  // library (LibraryScanRecorder::commit).
  std::unique_ptr<LibraryScanRecorder> tidying_;
  RWCString discName_;
};

}  // namespace catalog
