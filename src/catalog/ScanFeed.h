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

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
  struct Directory;

  // One entry of a directory. `below` is set for a directory the scan
  // enters (every directory whose name does not begin with "."): its own
  // entries, read or to be read.
  struct Item {
    DirectoryEntry entry;
    std::shared_ptr<Directory> below;
  };

  // The entries a worker hands over at once, in their directory's order.
  // A batch the writer is done with goes back to the workers whole: its
  // items keep the room of their strings, so a scan in its stride takes no
  // memory of its own for an entry (each name is copied into room it already
  // has) and the writer frees none.
  class Batch {
   public:
    Batch() = default;
    Batch(Batch&& other) noexcept : items_(std::move(other.items_)), used_(std::exchange(other.used_, 0)) {}
    Batch& operator=(Batch&& other) noexcept {
      items_ = std::move(other.items_);
      used_ = std::exchange(other.used_, 0);
      return *this;
    }
    void swap(Batch& other) noexcept {
      items_.swap(other.items_);
      std::swap(used_, other.used_);
    }

    size_t size() const { return used_; }
    bool empty() const { return used_ == 0; }
    const Item& operator[](size_t index) const { return items_[index]; }
    const Item* begin() const { return items_.data(); }
    const Item* end() const { return items_.data() + used_; }

   private:
    friend class ScanFeed;
    // The next item: one emptied earlier, with its room, where there is one.
    Item& append();
    // Takes back the last append() (it could not be filled).
    void dropLast();
    // Empties the batch, letting go of the directories its items held; the
    // items and their room stay.
    void clear();
    // Items the batch can hold without growing.
    size_t room() const { return items_.capacity(); }

    std::vector<Item> items_;  // [0, used_) in use, the rest emptied
    size_t used_ = 0;
  };

  struct Options {
    int workers = -1;             // -1: from the processors available
    size_t windowEntries = 4096;  // entries read ahead, at most (a batch may cross it)
    size_t batchEntries = 256;    // entries a worker hands over at once, at most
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

  // The number of workers started (0 for a disc in memory).
  int workers() const { return static_cast<int>(threads_.size()); }

  // The options of feeds made without options; tests set others (a count
  // of workers, a small window) and set Options() back.
  static void setDefaultOptions(const Options& options);

 private:
  class PendingBatches;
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
  // Under the lock, on the writer's thread: waits until `directory` has a
  // batch to hand over or has ended, reading it here when no worker has.
  void awaitEntries(Directory& directory, std::unique_lock<std::mutex>& lock);
  // Under the lock: the front batch into `batch`; false when none is left.
  bool handOver(Directory& directory, Batch& batch);
  // Under the lock: the batches the writer is done with leave the window.
  void releaseDone();
  bool pastWindow() const { return buffered_ >= options_.windowEntries; }
  void release(size_t entries);
  void setCurrent(Directory* directory);
  // Under the lock: an empty batch for the next read of a directory, one
  // emptied earlier where there is one; `continuing` for a directory read
  // in part already (its batch is likely to fill).
  Batch emptyBatch(bool continuing);
  // The writer's, no lock needed: `batch` is done with; it is kept for
  // reuse (see shelveReturned) and left empty.
  void retire(Batch& batch);
  // Under the lock: the batches the writer is done with go on the shelves.
  void shelveReturned();
  // Under the lock: keeps the empty `batch` for reuse, or frees it.
  void shelve(Batch&& batch);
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
  int workersIdle_ = 0;     // waiting for a directory to be found
  int workersStalled_ = 0;  // waiting for room in the window
  size_t buffered_ = 0;     // entries read and not yet done with
  size_t done_ = 0;         // the writer's own: entries done with, not yet counted off
  bool stopping_ = false;
  // Whether workers are to share the reading; set before the root is read
  // and the workers start, never changed after.
  bool sharing_ = false;
  std::vector<std::thread> threads_;
  // Emptied batches, under the lock: those that only ever held a first
  // batch's entries apart from larger ones, so that a small directory never
  // holds the room of a large one. Each shelf keeps about a window's worth.
  std::vector<Batch> smallShelf_;
  std::vector<Batch> largeShelf_;
  size_t smallShelfRoom_ = 0;
  size_t largeShelfRoom_ = 0;
  // The writer's own: batches done with since it last held the lock.
  std::vector<Batch> returned_;
  // Finders whose search ended, under the lock: a finder keeps the room of
  // its entry's strings from one directory to the next.
  std::vector<std::unique_ptr<FileFinder>> spareFinders_;
};

}  // namespace catalog
