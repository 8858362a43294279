#pragma once
// FeedBatch: the entries a directory worker of the scan (ScanFeed) hands to
// the catalogue writer at once, and where the writer's done batches wait to
// be filled again.
//
// A scan reads every entry of a disc into a batch, so the batches are made
// to be used again rather than made and freed: a batch the writer is done
// with keeps its items, and each item the room of its strings; the next
// directory read fills them again, copying each name into room the item
// already has. A scan in its stride thus takes no memory of its own for an
// entry, and the writer frees none.
//
// Batches differ in room: a directory's first batch starts small (most
// directories are small), one going on through a large directory holds many
// entries. The shelves keep the two apart, so a small directory never holds
// a large one's room. They keep what the workers fill again while the writer
// works through the entries read ahead (the window), and never more than a
// window's worth: as many small batches as a window of one-entry
// directories puts in flight, and large ones of twice a window's room (a
// large batch in flight is at least half full, or a large directory's last).

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/DirectorySearch.h"

namespace catalog {

// One directory of a scan (ScanFeed's own).
struct FeedDirectory;

// One entry of a directory. `below` is set for a directory the scan enters
// (every directory whose name does not begin with "."): its own entries,
// read or to be read.
struct FeedItem {
  DirectoryEntry entry;
  std::shared_ptr<FeedDirectory> below;
};

class FeedBatch {
 public:
  FeedBatch() = default;
  FeedBatch(FeedBatch&& other) noexcept
      : items_(std::move(other.items_)), used_(std::exchange(other.used_, 0)) {}
  FeedBatch& operator=(FeedBatch&& other) noexcept {
    items_ = std::move(other.items_);
    used_ = std::exchange(other.used_, 0);
    return *this;
  }
  void swap(FeedBatch& other) noexcept {
    items_.swap(other.items_);
    std::swap(used_, other.used_);
  }

  // The entries, in their directory's order.
  size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  const FeedItem& operator[](size_t index) const { return items_[index]; }
  const FeedItem* begin() const { return items_.data(); }
  const FeedItem* end() const { return items_.data() + used_; }

  // The reader's side. The next item to fill, after the others: an emptied
  // one, with its room, where there is one (may throw std::bad_alloc).
  FeedItem& append();
  // Takes back the last append() (it could not be filled).
  void dropLast();
  // Items the batch holds without growing, and room made for `items`.
  size_t room() const { return items_.capacity(); }
  void reserve(size_t items) { items_.reserve(items); }
  // Empties the batch, letting go of the directories its items held; the
  // items and their room stay.
  void clear();

 private:
  std::vector<FeedItem> items_;  // [0, used_) in use, the rest emptied
  size_t used_ = 0;
};

// Emptied batches waiting to be filled again. Not locked: its owner's lock
// guards it.
class FeedBatchShelves {
 public:
  // A batch of more room than `smallRoom` goes on the large shelf; the
  // shelves keep what a window of `windowEntries` entries may put in flight.
  FeedBatchShelves(size_t smallRoom, size_t windowEntries)
      : smallRoom_(smallRoom), windowEntries_(windowEntries) {}

  // An empty batch: for a directory's first batch a small one, for one
  // `continuing` through a directory a large one; one without room when the
  // shelf is bare.
  FeedBatch take(bool continuing);
  // Keeps the empty `batch` for reuse, or frees it when its shelf holds
  // enough (or has no memory to take it).
  void keep(FeedBatch&& batch);
  // Every batch kept, the shelves left bare: for the caller to free, say
  // once it no longer holds the lock the shelves are kept under.
  std::vector<FeedBatch> takeAll();

 private:
  struct Shelf {
    std::vector<FeedBatch> batches;
    size_t room = 0;  // of the batches kept
  };

  const size_t smallRoom_;
  const size_t windowEntries_;
  Shelf small_;
  Shelf large_;
};

// The batches of one directory read and not yet handed over, oldest first.
// Unlike a deque, a queue that never held a batch holds no memory (most
// directories are read in one batch, many in none).
class PendingFeedBatches {
 public:
  bool empty() const { return taken_ == batches_.size(); }
  void push(FeedBatch&& batch);
  // The oldest batch; the queue must not be empty.
  FeedBatch take() { return std::move(batches_[taken_++]); }

 private:
  std::vector<FeedBatch> batches_;
  size_t taken_ = 0;  // [0, taken_) handed over already
};

}  // namespace catalog
