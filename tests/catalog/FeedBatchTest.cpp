// The batches of the scan are filled again rather than made anew: the
// shelves that keep them never keep more than their room, and give a
// directory's first batch a small one; a directory's pending batches come
// out in the order they went in, however reading and handing over interleave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/FeedBatch.h"

namespace {

using catalog::FeedBatch;
using catalog::FeedBatchShelves;
using catalog::PendingFeedBatches;

// A batch of `room` items' room holding `entries` entries named "0", "1" ...
FeedBatch batchOf(size_t room, size_t entries) {
  FeedBatch batch;
  batch.reserve(room);
  for (size_t i = 0; i < entries; ++i) batch.append().entry.hostName = std::to_string(i);
  return batch;
}

TEST(FeedBatchTest, AnEmptiedBatchIsFilledAgainFromItsStart) {
  FeedBatch batch = batchOf(4, 3);
  batch.clear();
  EXPECT_TRUE(batch.empty());
  EXPECT_EQ(batch.room(), 4u);
  batch.append().entry.hostName = "again";
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].entry.hostName, "again");
  EXPECT_EQ(batch.end() - batch.begin(), 1);
  batch.append();
  batch.dropLast();
  EXPECT_EQ(batch.size(), 1u);
}

TEST(FeedBatchTest, ShelvesKeepAWindowsWorthAndSmallBatchesForFirstReads) {
  // A window of 3 entries: three small batches (each may have held one
  // entry), large ones of 6 items' room in all.
  FeedBatchShelves shelves(2, 3);
  for (int i = 0; i < 4; ++i) shelves.keep(batchOf(2, 0));
  // One of 4 fits, one of 8 never does, nor a second of 4.
  shelves.keep(batchOf(4, 0));
  shelves.keep(batchOf(8, 0));
  shelves.keep(batchOf(4, 0));
  // A batch without room is nothing to keep.
  shelves.keep(FeedBatch());
  std::vector<size_t> firstReads, continuing;
  for (int i = 0; i < 5; ++i) firstReads.push_back(shelves.take(false).room());
  for (int i = 0; i < 3; ++i) continuing.push_back(shelves.take(true).room());
  EXPECT_EQ(firstReads, (std::vector<size_t>{2, 2, 2, 0, 0}));
  EXPECT_EQ(continuing, (std::vector<size_t>{4, 0, 0}));
  // What was taken makes room again: the shelves take as many again.
  for (int i = 0; i < 4; ++i) shelves.keep(batchOf(2, 0));
  for (int i = 0; i < 2; ++i) shelves.keep(batchOf(3, 0));
  firstReads.clear();
  continuing.clear();
  for (int i = 0; i < 4; ++i) firstReads.push_back(shelves.take(false).room());
  for (int i = 0; i < 3; ++i) continuing.push_back(shelves.take(true).room());
  EXPECT_EQ(firstReads, (std::vector<size_t>{2, 2, 2, 0}));
  EXPECT_EQ(continuing, (std::vector<size_t>{3, 3, 0}));
}

TEST(FeedBatchTest, PendingBatchesComeOutInTheirOrder) {
  // Each step pushes (+) the next batch or takes (-) the oldest; the queue
  // reuses the places of batches taken as it goes.
  const char* kSteps[] = {"+-+-+-", "++-+-+--", "+++---", "++++-+-+-+-+----", "+-++-+++----"};
  for (const char* steps : kSteps) {
    SCOPED_TRACE(steps);
    PendingFeedBatches pending;
    size_t pushed = 0, taken = 0;
    for (const char* step = steps; *step; ++step) {
      if (*step == '+') {
        pending.push(batchOf(1, ++pushed));
        continue;
      }
      ASSERT_FALSE(pending.empty());
      EXPECT_EQ(pending.take().size(), ++taken);
    }
    EXPECT_TRUE(pending.empty());
  }
}

}  // namespace
