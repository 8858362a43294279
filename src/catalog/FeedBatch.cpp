/*
 * Batches keep their item vectors from one use to the next. Clearing and dropping only release
 * directory pointers, the shelves sort emptied batches by room, and the pending queue hands
 * batches out oldest first by index.
 */
#include "catalog/FeedBatch.h"

#include <iterator>
#include <new>

namespace catalog {

FeedItem& FeedBatch::append() {
  // Grows only when every kept item is in use; otherwise an emptied item with its string room is
  // reused.
  if (used_ == items_.size()) items_.emplace_back();
  return items_[used_++];
}

void FeedBatch::dropLast() {
  --used_;
  items_[used_].below.reset();
}

void FeedBatch::clear() {
  // Most items are files, with no directory to let go of.
  for (size_t i = 0; i < used_; ++i) {
    if (items_[i].below) items_[i].below.reset();
  }
  used_ = 0;
}

FeedBatch FeedBatchShelves::take(bool continuing) {
  Shelf& shelf = continuing ? large_ : small_;
  if (shelf.batches.empty()) return FeedBatch();
  FeedBatch batch = std::move(shelf.batches.back());
  shelf.batches.pop_back();
  shelf.room -= batch.room();
  return batch;
}

void FeedBatchShelves::keep(FeedBatch&& batch) {
  const size_t room = batch.room();
  // A batch without room saves nothing and is not kept.
  if (room == 0) return;
  const bool large = room > smallRoom_;
  Shelf& shelf = large ? large_ : small_;
  // The small shelf caps its count of batches at the window, the large one its total room at twice
  // the window.
  const bool full = large ? shelf.room + room > 2 * windowEntries_ : shelf.batches.size() >= windowEntries_;
  if (full) return;
  try {
    shelf.batches.push_back(std::move(batch));
  } catch (const std::bad_alloc&) {
    return;
  }
  shelf.room += room;
}

std::vector<FeedBatch> FeedBatchShelves::takeAll() {
  std::vector<FeedBatch> all = std::move(small_.batches);
  all.insert(all.end(), std::make_move_iterator(large_.batches.begin()),
             std::make_move_iterator(large_.batches.end()));
  small_ = Shelf();
  large_ = Shelf();
  return all;
}

void PendingFeedBatches::push(FeedBatch&& batch) {
  // The places of the batches taken are reused once they are half the queue.
  if (taken_ > 0 && taken_ * 2 >= batches_.size()) {
    // With 3 of 6 taken, 3 * 2 >= 6 erases those three, and take() starts again at index 0.
    batches_.erase(batches_.begin(), batches_.begin() + static_cast<std::ptrdiff_t>(taken_));
    taken_ = 0;
  }
  batches_.push_back(std::move(batch));
}

}  // namespace catalog
