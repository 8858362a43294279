// The hand-over between the scan and the library's recorder thread: batches
// arrive whole and in order, no more batches exist than the bound however
// many pass, and a recorder that stops or is cancelled never leaves the
// other side waiting.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "catalog/ScanBatchQueue.h"

using catalog::ScanBatch;
using catalog::ScanBatchQueue;
using catalog::ScanEvent;

namespace {

constexpr size_t kLimit = 3;

// A batch holding the numbers `first` .. `first` + `count` - 1 as file sizes.
void fill(ScanBatch& batch, uint64_t first, int count) {
  DirectoryEntry entry;
  for (int i = 0; i < count; ++i) {
    entry.size = first + i;
    entry.hostName = "name " + std::to_string(entry.size);
    batch.add(ScanEvent::Kind::File, entry);
  }
}

// Hands over, one entry each, every batch the queue makes but the one the
// scan still holds: the next hand-over has to wait for room.
void handOverAllButOne(ScanBatchQueue& queue, std::unique_ptr<ScanBatch>& batch) {
  for (size_t b = 0; b + 1 < kLimit; ++b) {
    fill(*batch, b, 1);
    ASSERT_TRUE(queue.handOver(batch));
  }
}

}  // namespace

// However many batches wake a waiting recorder: with fewer waiting, the
// close wakes it, and so does a scan that waits for room (with 8 batches
// and 7 to wake it, the scan waits while 5 or 6 wait).
TEST(ScanBatchQueue, ManyBatchesPassInOrderThroughAFewOfThem) {
  struct Case {
    size_t limit;
    size_t wakeAt;
  };
  for (const Case& c : {Case{kLimit, 1}, Case{kLimit, kLimit - 1}, Case{8, 4}, Case{8, 7}, Case{8, 100}}) {
    SCOPED_TRACE("batches " + std::to_string(c.limit) + ", woken at " + std::to_string(c.wakeAt));
    ScanBatchQueue queue(c.limit, c.wakeAt);
    constexpr int kBatchesPassed = 200;
    constexpr int kPerBatch = 7;
    std::thread scan([&] {
      std::unique_ptr<ScanBatch> batch = queue.firstBatch();
      for (int b = 0; b < kBatchesPassed; ++b) {
        fill(*batch, static_cast<uint64_t>(b) * kPerBatch, kPerBatch);
        EXPECT_TRUE(queue.handOver(batch));
        ASSERT_TRUE(batch && batch->empty());
      }
      // The last batch, only partly filled, goes over with the close.
      fill(*batch, uint64_t{kBatchesPassed} * kPerBatch, 3);
      queue.close(std::move(batch));
    });
    std::set<const ScanBatch*> seen;
    uint64_t expected = 0;
    std::unique_ptr<ScanBatch> batch;
    while ((batch = queue.next(std::move(batch)))) {
      seen.insert(batch.get());
      for (const ScanEvent& event : batch->events()) {
        ASSERT_EQ(event.size, expected);
        EXPECT_EQ(batch->nameOf(event), "name " + std::to_string(expected));
        ++expected;
      }
    }
    scan.join();
    EXPECT_EQ(expected, uint64_t{kBatchesPassed} * kPerBatch + 3);
    // The scan holds one while the others wait or are being recorded.
    EXPECT_LE(seen.size(), c.limit);
  }
}

// A recorder that failed stops: the batches waiting are dropped, and the
// scan, though every batch is out, goes on at once with one of its own.
TEST(ScanBatchQueue, AStoppedRecorderNeverKeepsTheScanWaiting) {
  ScanBatchQueue queue(kLimit);
  std::unique_ptr<ScanBatch> batch = queue.firstBatch();
  ASSERT_NO_FATAL_FAILURE(handOverAllButOne(queue, batch));
  // Every batch is made; the next hand-over would wait for the recorder.
  std::thread recorder([&] {
    std::unique_ptr<ScanBatch> taken = queue.next(nullptr);
    ASSERT_TRUE(taken);
    queue.stop();
  });
  fill(*batch, 99, 1);
  queue.handOver(batch);  // returns once the recorder took one or stopped
  recorder.join();
  fill(*batch, 100, 1);
  EXPECT_FALSE(queue.handOver(batch));
  ASSERT_TRUE(batch);
  EXPECT_TRUE(batch->empty());
}

// The scan's end is not held up by a recorder that is behind: with every
// batch out and none given back, the last one still goes over at once, and
// the recorder then takes them all in order.
TEST(ScanBatchQueue, TheLastBatchGoesOverWithoutWaitingForRoom) {
  ScanBatchQueue queue(kLimit);
  std::unique_ptr<ScanBatch> batch = queue.firstBatch();
  ASSERT_NO_FATAL_FAILURE(handOverAllButOne(queue, batch));
  fill(*batch, kLimit - 1, 1);
  queue.close(std::move(batch));  // would wait here for the recorder before
  std::set<const ScanBatch*> seen;
  uint64_t expected = 0;
  std::unique_ptr<ScanBatch> taken;
  while ((taken = queue.next(std::move(taken)))) {
    seen.insert(taken.get());
    for (const ScanEvent& event : taken->events()) EXPECT_EQ(event.size, expected++);
  }
  EXPECT_EQ(expected, kLimit);
  EXPECT_LE(seen.size(), kLimit);
  EXPECT_FALSE(queue.cancelled());
}

// A recorder that stopped takes nothing, the last batch at the close neither.
TEST(ScanBatchQueue, AStoppedRecorderGetsNoLastBatch) {
  ScanBatchQueue queue(kLimit);
  std::unique_ptr<ScanBatch> batch = queue.firstBatch();
  queue.stop();
  fill(*batch, 0, 1);
  queue.close(std::move(batch));
  EXPECT_EQ(queue.next(nullptr), nullptr);
}

// The scan ended early (the catalogue failed): the recorder gets no more
// batches, also none of those still waiting.
TEST(ScanBatchQueue, ACancelledQueueGivesNothingMore) {
  ScanBatchQueue queue(kLimit);
  std::unique_ptr<ScanBatch> batch = queue.firstBatch();
  fill(*batch, 0, 1);
  ASSERT_TRUE(queue.handOver(batch));
  queue.cancel();
  EXPECT_EQ(queue.next(nullptr), nullptr);
}
