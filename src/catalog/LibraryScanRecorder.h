#pragma once
// LibraryScanRecorder: writes what a catalogue scan finds into the library,
// on a thread of its own beside the scan.
//
// The scan's calls (ScanObserver) only copy each entry into a ScanBatch;
// the recorder thread takes the batches in order, follows the scan's
// directories to give each entry its full path from the disc's root in host
// bytes, and writes every file and directory through a DiscRecorder, whose
// transaction first removes the rows the disc had. At most kBatches batches
// exist at once: a recorder that falls that far behind makes the scan wait,
// so the memory stays bounded whatever the disc's size.
//
// The disc becomes visible only through commit(), which the check calls once
// the catalogue has its own name (see CheckLibrary). A recorder destroyed
// without commit() (the scan failed or was stopped) stops its thread and
// rolls everything back. A recorder that fails (the library's file cannot
// be written) stops taking entries, never stops the scan, and says why at
// commit().
//
// After the commit the recorder's thread tidies the library (merges the
// name index's runs that are due, copies a long log into the database:
// Library::tidy; brings the name lists' mirror up to the commit from the
// draft written with the disc's packs: NameMirrorDraft.h) while the check
// goes on to its next drive; the destructor waits for it, so the library
// is never closed half-merged.
//
// The library's connection belongs to the recorder's thread from the
// constructor until the destructor: nothing else may use it meanwhile.

#include <memory>
#include <string>
#include <thread>

#include "catalog/ScanBatchQueue.h"
#include "catalog/ScanObserver.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"

namespace catalog {

class LibraryScanRecorder : public ScanObserver {
 public:
  // Batches in flight: enough for the recorder to catch up after a pause of
  // thousands of entries, half a megabyte at most. Few enough that what is
  // left for the recorder when the scan ends takes it a few milliseconds.
  static constexpr size_t kBatches = 8;
  // Batches that wake the recorder once it caught up with the scan, on a
  // process confined to one processor: each wake there is a switch from the
  // scan and back, so the recorder takes half the batches at a time. On
  // more it takes each as it comes: it is the last to finish after the
  // scan, and what it waited for would lengthen that end.
  static constexpr size_t kWakeAtOnOneProcessor = kBatches / 2;

  // Starts recording disc `catalogue` ("CD000041.DBF") into `library`.
  LibraryScanRecorder(library::Library& library, std::string catalogue);
  ~LibraryScanRecorder() override;
  LibraryScanRecorder(const LibraryScanRecorder&) = delete;
  LibraryScanRecorder& operator=(const LibraryScanRecorder&) = delete;

  void fileFound(const DirectoryEntry& entry) override;
  void directoryEntered(const DirectoryEntry& entry) override;
  void directoryLeft() override;
  // Hands over the last entries: the recorder thread writes them and what
  // is pending of the disc's name packs and index while the catalogue is
  // being finished.
  void scanEnded() override;

  // The catalogue is finished: waits until every entry is written (ending
  // the scan first if scanEnded() was not called), then adds the disc row
  // and commits. False when anything failed, with problem() saying why;
  // the library then holds nothing of the disc (not even its earlier rows'
  // removal). Called once; the tidying it starts ends in the destructor.
  bool commit(const library::DiscPlace& place, bool complete, const std::string& label);
  const std::string& problem() const { return recorder_.problem(); }

 private:
  void handOverIfFull();
  // The recorder thread: replays the batches into recorder_.
  void record();
  // Waits for the recorder thread to end (draining, cancelled or tidying).
  void join();

  library::Library& library_;
  library::DiscRecorder recorder_;
  const std::string catalogue_;
  ScanBatchQueue queue_;
  std::unique_ptr<ScanBatch> filling_;  // the scan's; none after scanEnded()
  bool ended_ = false;                  // the last batch was handed over
  std::thread thread_;
};

}  // namespace catalog
