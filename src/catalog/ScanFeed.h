#pragma once
// ScanFeed: reads the directories of a disc ahead of the catalogue writer and
// hands them to it in depth-first order, whatever order they were read in.
//
// Directory workers (threads, as many as the processors this process may run
// on, up to four; none when it may run on one alone) each take the directory that comes first in depth-first
// order among those found and not yet read, and read it whole: its entries,
// described (stat) as the directory search describes them, in batches. The
// writer (the thread that owns the feed) asks for one directory's batches at
// a time, in the order it catalogues them; a directory that no worker has
// taken yet when the writer needs it is read by the writer itself, so a
// process confined to one processor, or a disc read into memory (no workers
// at all), gives the same result.
//
// Waking the writer: the writer is faster than the workers, so it keeps
// catching up with them. Woken for each directory as it comes, it would
// sleep and wake about once a directory, each time costing both sides a
// system call and a switch. Once it has caught up it waits instead until the
// workers are a mark of entries ahead (half the window at most), or until no
// worker is reading (the reading is done, or they wait for room or for
// directories the writer has yet to read), and is woken only then, and only
// when it waits; it then goes through those entries without stopping. On a
// slow drive the mark may be far off: after a while (a fraction of a
// second) the writer takes its directory as soon as it is there, so that the
// progress lines keep moving.
//
// Memory: the batches read but not yet handed over are bounded by a window
// of entries. A worker past the window waits, unless it reads the directory
// the writer is on, which the writer consumes (so the writer never waits for
// a worker that waits for it).
//
// Failures: a directory that cannot be opened or read (for a reason other
// than the ones the directory search counts as absent), and a worker that
// fails (no memory, any exception), end that directory's entries with its
// failure: the writer meets it after the entries read before it, as a
// search that failed part-way.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/FeedBatch.h"
#include "catalog/FileFinder.h"
#include "core/RWCString.h"

namespace catalog {

// Why a directory's entries ended early: the system's error number, or for
// a failure without one (an exception) its words.
struct ScanFailure {
  int errorNumber = 0;
  std::string text;
  bool failed() const { return errorNumber != 0 || !text.empty(); }
};

class ScanFeed {
 public:
  using Directory = FeedDirectory;
  // One entry of a directory, and the entries handed over at once (see
  // FeedBatch.h: a batch the writer is done with is filled again).
  using Item = FeedItem;
  using Batch = FeedBatch;

  struct Options {
    int workers = -1;             // -1: from the processors available
    size_t windowEntries = 4096;  // entries read ahead, at most (a batch may cross it)
    size_t batchEntries = 256;    // entries a worker hands over at once, at most
    // Entries read ahead that wake a writer that caught up with the workers
    // (at most half the window).
    size_t wakeEntries = 1024;
    // How long a writer waits for the mark before it takes its directory
    // as soon as that is there.
    std::chrono::milliseconds longestWait{50};
  };

  // How a directory's opening went (see FileFinder::entered, error), and
  // the directory as its entry, described in full (directories are listed
  // undescribed and described when opened: FileFinder::entryBelow).
  struct Opening {
    bool entered = false;
    ScanFailure failure;
    DirectoryEntry entry;
  };

  explicit ScanFeed(Options options);
  // With the default options (see setDefaultOptions).
  ScanFeed();
  // Stops the workers (a scan that ends early leaves them nothing to do).
  ~ScanFeed();
  ScanFeed(const ScanFeed&) = delete;
  ScanFeed& operator=(const ScanFeed&) = delete;

  // Starts the scan at `rootPattern` ("E:\*.*"), searched on this thread
  // (a drive's troubles are told on the line being written), and starts the
  // workers when the root is a directory of this machine.
  std::shared_ptr<Directory> start(const RWCString& rootPattern);

  // Waits until `directory` has been opened, and tells how (for as long as
  // `directory` is kept).
  const Opening& open(Directory& directory);
  // Hands over the next batch of `directory`'s entries in its own order, in
  // place of what `batch` held (those entries are done with); false when none
  // is left.
  bool next(Directory& directory, Batch& batch);
  // After next() gave false: why the entries ended early, if they did.
  ScanFailure failure(Directory& directory);

  // After the scan: the room kept for batches and searches to come is
  // freed now, while the feed itself (its workers' threads, joined at its
  // end) may be kept until the catalogue is closed. On a busy machine a
  // worker told at the end of the reading that nothing is left may still
  // be waiting for its turn to end: the close need not wait for it.
  void releaseRoom();

  // The number of workers started (0 for a disc in memory).
  int workers() const { return static_cast<int>(threads_.size()); }
  // The workers not yet ended: each ends once every directory found has
  // been read, while the writer may still be taking what they read.
  int workersRunning();

  // The options of feeds made without options; tests set others (a count
  // of workers, a small window) and set Options() back.
  static void setDefaultOptions(const Options& options);

 private:
  struct DepthFirst {
    bool operator()(const std::shared_ptr<Directory>& a, const std::shared_ptr<Directory>& b) const;
  };

  void startWorkers(int count);
  void work();
  // Reads the next batch of `directory` (opening it first) on the calling
  // thread, the lock not held, and hands it over under the lock.
  void readBatch(const std::shared_ptr<Directory>& directory, std::unique_lock<std::mutex>& lock);
  // The directory a worker takes next, or null to wait.
  std::shared_ptr<Directory> takeable();
  // Under the lock: `directory` was read to its end (or failed).
  void markFinished(Directory& directory);
  // Under the lock: every directory found was read to its end, so no other
  // will be found. (A count that went wrong, say after a failed hand-over,
  // only ends the workers early or late: the writer reads whatever no
  // worker took.)
  bool readingDone() const { return unread_.empty() && unfinished_ == 0; }
  // Under the lock, on the writer's thread: waits until `directory` has a
  // batch to hand over or has ended, reading it here when no worker has.
  void awaitEntries(Directory& directory, std::unique_lock<std::mutex>& lock);
  // Under the lock: the front batch into `batch`; false when none is left.
  bool handOver(Directory& directory, Batch& batch);
  // Under the lock: the batches the writer is done with leave the window
  // and go on the shelves.
  void releaseDone();
  bool pastWindow() const { return buffered_ >= options_.windowEntries; }
  // Under the lock: the waiting writer may go on with its directory (see
  // the top of this file).
  bool writerMayGoOn() const;
  // Under the lock: wakes the writer if it waits and may go on.
  void wakeWriterIfDue();
  // Workers reading, neither waiting for a directory nor for room.
  int workersBusy() const { return workersRunning_ - workersIdle_ - workersStalled_; }
  void release(size_t entries);
  void setCurrent(Directory* directory);
  // The writer's, no lock needed: `batch` is done with; it is kept for
  // the shelves (see releaseDone) and left empty.
  void retire(Batch& batch);
  // Under the lock: a finder used before, or null (the reader makes one).
  std::unique_ptr<FileFinder> spareFinder();
  // Under the lock: keeps `finder`, whose search has ended, for reuse.
  void keepFinder(std::unique_ptr<FileFinder> finder);

  Options options_;
  std::mutex lock_;
  std::condition_variable writerWake_;
  std::condition_variable workerWake_;
  std::set<std::shared_ptr<Directory>, DepthFirst> unread_;  // found, not taken by a reader
  Directory* current_ = nullptr;                             // the directory the writer is on
  bool writerWaiting_ = false;
  bool writerWaitsForMark_ = true;  // false once it waited its longest
  int workersIdle_ = 0;             // waiting for a directory to be found
  int workersStalled_ = 0;          // waiting for room in the window
  int workersRunning_ = 0;
  size_t buffered_ = 0;    // entries read and not yet done with
  size_t pending_ = 0;     // entries read and not yet handed over
  size_t unfinished_ = 0;  // directories found and not yet read to their end
  size_t done_ = 0;        // the writer's own: entries done with, not yet counted off
  bool stopping_ = false;
  // Whether workers are to share the reading; set before the root is read
  // and the workers start, never changed after.
  bool sharing_ = false;
  std::vector<std::thread> threads_;
  // Emptied batches, under the lock.
  FeedBatchShelves shelves_;
  // The writer's own: batches done with since it last held the lock.
  std::vector<Batch> returned_;
  // Finders whose search ended, under the lock: a finder keeps the room of
  // its entry's strings from one directory to the next.
  std::vector<std::unique_ptr<FileFinder>> spareFinders_;
};

}  // namespace catalog
