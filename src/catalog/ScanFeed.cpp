#include "catalog/ScanFeed.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <new>
#include <system_error>
#include <utility>

#include "platform/Processors.h"
#include "platform/ThreadSignals.h"

namespace catalog {

namespace {

// More workers than this only queue on the one writer.
constexpr int kMostWorkers = 4;
// The workers for a process that may run on `processors` processors. On
// one processor a worker could only take turns with the writer: every batch
// handed over would cost a wake and a switch, and reading ahead would gain
// nothing, so the writer reads each directory itself.
int workersFor(int processors) { return processors <= 1 ? 0 : std::min(processors, kMostWorkers); }

// Most directories are small: a batch grows from this room as it needs.
constexpr size_t kFirstBatchCapacity = 32;
// Batches the writer hands back between two turns of the lock (the one it
// got with a directory's opening, and the last of that directory), and a
// little more: a batch beyond these is freed rather than kept.
constexpr size_t kReturnedBeforeShelving = 4;
// Finders kept for the directories to come: one for each reader, and more
// for the directories the writer reads in turn (kept while it goes down).
constexpr size_t kSpareFinders = 16;

// Directories whose name begins with "." are not scanned.
bool entersDirectory(const DirectoryEntry& entry) {
  return (entry.attributes & kAttrDirectory) != 0 && !(entry.name.size() > 0 && entry.name[0] == '.');
}

// The failure an exception out of a directory's reading stands for.
ScanFailure failureOf(std::exception_ptr exception) {
  ScanFailure failure;
  try {
    std::rethrow_exception(exception);
  } catch (const std::bad_alloc&) {
    failure.errorNumber = ENOMEM;
  } catch (const std::system_error& error) {
    if (error.code().category() == std::generic_category() ||
        error.code().category() == std::system_category())
      failure.errorNumber = error.code().value();
    if (failure.errorNumber == 0) failure.text = error.what();
  } catch (const std::exception& error) {
    failure.text = error.what();
  } catch (...) {
    failure.text = "an unexpected failure";
  }
  if (!failure.failed()) failure.text = "an unexpected failure";
  return failure;
}

}  // namespace

// One directory of the scan: where it stands in depth-first order, how to
// open it, and what its reader has read of it.
struct FeedDirectory : std::enable_shared_from_this<FeedDirectory> {
  // The place in depth-first order: the parent's, then the index among the
  // parent's scanned subdirectories.
  std::vector<uint32_t> order;
  RWCString rootPattern;    // the root's search; empty below it
  FileFinder::Below below;  // how to open it, until it is opened

  // The reader's own (one reader a directory, worker or writer). The
  // finder is the feed's while the directory is read, then it goes back.
  std::unique_ptr<FileFinder> finder;
  bool onDisc = false;  // the finder searched a disc held in memory
  bool started = false;
  bool atEnd = false;
  uint32_t subdirectories = 0;

  // Under the feed's lock.
  enum class Reader { None, Worker, Writer } reader = Reader::None;
  bool opened = false;
  ScanFeed::Opening opening;
  PendingFeedBatches batches;
  bool finished = false;
  ScanFailure failure;

  // The writer's own.
  FeedBatch ready;  // handed over with the opening, for the first next()
  bool readyHeld = false;
  bool ended = false;  // every batch handed over: next() needs no lock
};

bool ScanFeed::DepthFirst::operator()(const std::shared_ptr<Directory>& a,
                                      const std::shared_ptr<Directory>& b) const {
  return std::lexicographical_compare(a->order.begin(), a->order.end(), b->order.begin(), b->order.end());
}

namespace {
ScanFeed::Options defaultOptions;
}  // namespace

void ScanFeed::setDefaultOptions(const Options& options) { defaultOptions = options; }

ScanFeed::ScanFeed() : ScanFeed(defaultOptions) {}

ScanFeed::ScanFeed(Options options)
    : options_(options),
      // A worker may read a batch past the window.
      shelves_(kFirstBatchCapacity, options.windowEntries + options.batchEntries) {
  options_.batchEntries = std::max<size_t>(options_.batchEntries, 1);
  // A mark past half the window might be reached only by stalling the
  // workers: the writer would then wake for each directory again.
  options_.wakeEntries = std::min(options_.wakeEntries, options_.windowEntries / 2);
  returned_.reserve(kReturnedBeforeShelving);
  spareFinders_.reserve(kSpareFinders);
}

ScanFeed::~ScanFeed() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
    current_ = nullptr;
  }
  workerWake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::shared_ptr<ScanFeed::Directory> ScanFeed::start(const RWCString& rootPattern) {
  auto root = std::make_shared<Directory>();
  root->rootPattern = rootPattern;
  root->reader = Directory::Reader::Writer;
  const int workers = options_.workers >= 0 ? options_.workers : workersFor(processorsAvailable());
  // Without workers the writer reads every directory in its turn: none
  // needs its place in depth-first order or a place among the unread.
  sharing_ = workers > 0;
  std::unique_lock<std::mutex> lock(lock_);
  unfinished_ = 1;  // the root
  setCurrent(root.get());
  readBatch(root, lock);
  // A disc in memory is read at once by the writer; so is a root whose first
  // batch held all of it, without a directory to read.
  const bool workToShare = root->opening.entered && !root->onDisc && !(root->finished && unread_.empty());
  lock.unlock();
  if (workToShare) startWorkers(workers);
  return root;
}

void ScanFeed::startWorkers(int count) {
  // The stop signal stays with the writer, which looks at the stop flag.
  startWithoutSignals([this, count] {
    for (int i = 0; i < count; ++i) {
      try {
        threads_.emplace_back([this] { work(); });
      } catch (const std::system_error&) {
        // No thread to be had: the writer reads what the workers would have.
        break;
      }
    }
  });
}

const ScanFeed::Opening& ScanFeed::open(Directory& directory) {
  std::unique_lock<std::mutex> lock(lock_);
  releaseDone();
  awaitEntries(directory, lock);
  // The first batch goes with the opening: a small directory costs the
  // writer one turn of the lock.
  directory.readyHeld = handOver(directory, directory.ready);
  return directory.opening;
}

bool ScanFeed::next(Directory& directory, Batch& batch) {
  retire(batch);
  if (directory.readyHeld) {
    directory.readyHeld = false;
    batch.swap(directory.ready);
    return true;
  }
  if (directory.ended) return false;
  std::unique_lock<std::mutex> lock(lock_);
  releaseDone();
  awaitEntries(directory, lock);
  return handOver(directory, batch);
}

ScanFailure ScanFeed::failure(Directory& directory) {
  // Set before the directory was seen to end, under the lock, and never
  // again: the writer reads it as it stands.
  return directory.ended ? directory.failure : ScanFailure();
}

void ScanFeed::awaitEntries(Directory& directory, std::unique_lock<std::mutex>& lock) {
  setCurrent(&directory);
  while (directory.batches.empty() && !directory.finished) {
    if (directory.reader == Directory::Reader::Worker) {
      // Caught up with the workers: wait until they are well ahead. The
      // flag is set for each wait, as a waker clears it when it wakes.
      const auto giveUp = std::chrono::steady_clock::now() + options_.longestWait;
      while (!writerMayGoOn()) {
        writerWaiting_ = true;
        if (!writerWaitsForMark_) {
          writerWake_.wait(lock);
        } else if (writerWake_.wait_until(lock, giveUp) == std::cv_status::timeout) {
          writerWaitsForMark_ = false;
        }
      }
      writerWaiting_ = false;
      writerWaitsForMark_ = true;
      continue;
    }
    // No worker has taken it yet: the writer reads it itself.
    if (directory.reader == Directory::Reader::None) {
      unread_.erase(directory.shared_from_this());
      directory.reader = Directory::Reader::Writer;
    }
    readBatch(directory.shared_from_this(), lock);
  }
}

bool ScanFeed::handOver(Directory& directory, Batch& batch) {
  if (directory.batches.empty()) {
    directory.ended = true;
    current_ = nullptr;
    return false;
  }
  batch = directory.batches.take();
  pending_ -= batch.size();
  if (directory.batches.empty() && directory.finished) directory.ended = true;
  return true;
}

void ScanFeed::releaseDone() {
  release(done_);
  done_ = 0;
  for (Batch& batch : returned_) shelves_.keep(std::move(batch));
  returned_.clear();
}

void ScanFeed::retire(Batch& batch) {
  done_ += batch.size();
  batch.clear();
  if (batch.room() == 0) return;
  // Kept without taking memory: a batch past the few kept here is freed.
  if (returned_.size() < returned_.capacity()) {
    returned_.push_back(std::move(batch));
  } else {
    batch = Batch();
  }
}

std::unique_ptr<FileFinder> ScanFeed::spareFinder() {
  if (spareFinders_.empty()) return nullptr;
  std::unique_ptr<FileFinder> finder = std::move(spareFinders_.back());
  spareFinders_.pop_back();
  return finder;
}

void ScanFeed::keepFinder(std::unique_ptr<FileFinder> finder) {
  if (finder && spareFinders_.size() < spareFinders_.capacity()) spareFinders_.push_back(std::move(finder));
}

void ScanFeed::release(size_t entries) {
  const size_t before = buffered_;
  buffered_ -= std::min(buffered_, entries);
  // Stalled workers go on once a good part of the window is free again, not
  // at every batch: they are woken when the count falls below that mark.
  const size_t mark = options_.windowEntries - options_.windowEntries / 4;
  if (workersStalled_ > 0 && before >= mark && buffered_ < mark) workerWake_.notify_all();
}

bool ScanFeed::writerMayGoOn() const {
  if (!current_ || (current_->batches.empty() && !current_->finished)) return stopping_;
  return !writerWaitsForMark_ || pending_ >= options_.wakeEntries || workersBusy() <= 0 || stopping_;
}

void ScanFeed::wakeWriterIfDue() {
  if (!writerWaiting_ || !writerMayGoOn()) return;
  writerWaiting_ = false;
  writerWake_.notify_one();
}

void ScanFeed::setCurrent(Directory* directory) {
  if (current_ == directory) return;
  current_ = directory;
  // The worker reading the directory the writer has come to may be stalled
  // on the window; it goes on, as the writer now takes what it reads.
  if (directory && workersStalled_ > 0 && directory->reader == Directory::Reader::Worker &&
      !directory->finished)
    workerWake_.notify_all();
}

void ScanFeed::readBatch(const std::shared_ptr<Directory>& directory, std::unique_lock<std::mutex>& lock) {
  Directory& d = *directory;
  // A directory's first batch, or one going on through it.
  Batch batch = shelves_.take(d.started);
  if (!d.started) d.finder = spareFinder();
  lock.unlock();
  std::vector<std::shared_ptr<Directory>> found;
  bool opened = false;
  Opening opening;
  bool finished = false;
  ScanFailure failure;
  bool itemUnfinished = false;
  try {
    if (batch.room() == 0) batch.reserve(std::min<size_t>(options_.batchEntries, kFirstBatchCapacity));
    if (!d.started) {
      d.started = true;
      if (!d.finder) d.finder = std::make_unique<FileFinder>();
      d.finder->includeDirectories(true);
      d.finder->describeDirectoriesWhenOpened(true);
      if (d.rootPattern.isNull()) {
        // Handed on, not copied: the directory's entry goes from the
        // listing above to the search to the opening.
        d.atEnd = d.finder->firstBelow(std::move(d.below));
        opening.entry = d.finder->takeEntryBelow();
      } else {
        d.atEnd = d.finder->first(d.rootPattern);
      }
      d.onDisc = d.finder->onDisc();
      // The directory above may be closed once each directory below it is open.
      d.below = FileFinder::Below();
      opened = true;
      opening.entered = d.finder->entered();
      opening.failure.errorNumber = d.finder->error();
    }
    if (!d.atEnd) {
      // The search reads one entry ahead, so that the batch with a
      // directory's last entry says that it is the last. That entry waits in
      // the finder: it is copied into the batch (once a batch); the others
      // are read straight into their items, each filling the room an
      // emptied item kept. An item is taken out again if it cannot be made
      // whole.
      Item* item = &batch.append();
      itemUnfinished = true;
      item->entry = d.finder->entry();
      for (;;) {
        if (entersDirectory(item->entry)) {
          auto below = std::make_shared<Directory>();
          below->below = d.finder->below(item->entry);
          item->below = below;
          if (sharing_) {
            below->order.reserve(d.order.size() + 1);
            below->order = d.order;
            below->order.push_back(d.subdirectories++);
            found.push_back(std::move(below));
          }
        }
        itemUnfinished = false;
        if (batch.size() >= options_.batchEntries) {
          d.atEnd = d.finder->next();
          break;
        }
        if (batch.size() == batch.room()) {
          // The batch would grow for an entry that may not be there: it is
          // read ahead into the finder first, as at a batch's end.
          d.atEnd = d.finder->next();
          if (d.atEnd) break;
          item = &batch.append();
          itemUnfinished = true;
          item->entry = d.finder->entry();
          continue;
        }
        item = &batch.append();
        itemUnfinished = true;
        d.atEnd = d.finder->next(item->entry);
        if (d.atEnd) {
          batch.dropLast();
          itemUnfinished = false;
          break;
        }
      }
    }
    if (d.atEnd) {
      finished = true;
      failure.errorNumber = d.finder->error();
    }
  } catch (...) {
    if (itemUnfinished) batch.dropLast();
    finished = true;
    failure = failureOf(std::current_exception());
  }
  if (finished && !opened && !d.opened) {
    opened = true;
    opening.failure = failure;
    // The directory's entry, wherever the failure left it.
    if (d.rootPattern.isNull()) opening.entry = d.finder ? d.finder->entryBelow() : d.below.entry;
  }
  lock.lock();
  if (opened) {
    d.opened = true;
    d.opening = std::move(opening);
  }
  if (!batch.empty()) {
    buffered_ += batch.size();
    pending_ += batch.size();
    d.batches.push(std::move(batch));
  } else {
    shelves_.keep(std::move(batch));
  }
  unread_.insert(found.begin(), found.end());
  unfinished_ += found.size();
  if (finished) {
    markFinished(d);
    d.failure = std::move(failure);
    // A search that came to its end holds nothing open: its finder, with
    // the room of its entry, goes to the next directory read.
    if (d.atEnd) keepFinder(std::move(d.finder));
  }
  if (!found.empty() && workersIdle_ > 0) workerWake_.notify_all();
  // Woken outside the lock, so that the writer does not wake only to wait
  // for it.
  if (writerWaiting_ && writerMayGoOn()) {
    writerWaiting_ = false;
    lock.unlock();
    writerWake_.notify_one();
    lock.lock();
  }
}

void ScanFeed::markFinished(Directory& directory) {
  if (directory.finished) return;
  directory.finished = true;
  if (unfinished_ > 0) --unfinished_;
  if (readingDone() && workersIdle_ > 0) workerWake_.notify_all();
}

std::shared_ptr<ScanFeed::Directory> ScanFeed::takeable() {
  if (unread_.empty()) return nullptr;
  std::shared_ptr<Directory> first = *unread_.begin();
  if (pastWindow() && first.get() != current_) return nullptr;
  unread_.erase(unread_.begin());
  first->reader = Directory::Reader::Worker;
  return first;
}

void ScanFeed::releaseRoom() {
  std::vector<Batch> batches;
  std::vector<Batch> returned;
  std::vector<std::unique_ptr<FileFinder>> finders;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    batches = shelves_.takeAll();
    // Without room reserved, nothing more is kept (see retire, keepFinder).
    returned.swap(returned_);
    finders.swap(spareFinders_);
  }
}

int ScanFeed::workersRunning() {
  const std::lock_guard<std::mutex> guard(lock_);
  return workersRunning_;
}

void ScanFeed::work() {
  std::unique_lock<std::mutex> lock(lock_);
  ++workersRunning_;
  struct Ended {
    ScanFeed& feed;
    // Under the lock, which is held on every way out. A worker fewer may
    // be what the waiting writer waits for.
    ~Ended() {
      --feed.workersRunning_;
      feed.wakeWriterIfDue();
    }
  } ended{*this};
  while (!stopping_) {
    std::shared_ptr<Directory> directory = takeable();
    if (!directory) {
      // Every directory found has been read, so none is left to be found:
      // the worker ends now rather than wait for the feed's end, which
      // then finds it gone instead of waking it (on a busy machine, a wait
      // for a turn of the scheduler while the catalogue is to be closed).
      if (readingDone()) break;
      int& waiting = unread_.empty() ? workersIdle_ : workersStalled_;
      ++waiting;
      wakeWriterIfDue();
      workerWake_.wait(lock);
      --waiting;
      continue;
    }
    while (!stopping_ && !directory->finished) {
      if (pastWindow() && current_ != directory.get()) {
        ++workersStalled_;
        wakeWriterIfDue();
        workerWake_.wait(lock);
        --workersStalled_;
        continue;
      }
      try {
        readBatch(directory, lock);
      } catch (...) {
        // Handing the batch over failed (no memory): the directory ends
        // there, and the writer says so.
        if (!lock.owns_lock()) lock.lock();
        if (!directory->opened) {
          directory->opened = true;
          directory->opening.failure.errorNumber = ENOMEM;
        }
        markFinished(*directory);
        directory->failure.errorNumber = ENOMEM;
        wakeWriterIfDue();
      }
    }
  }
}

}  // namespace catalog
