#pragma once
// ScanBatchQueue: the hand-over of ScanBatches from the scan to the thread
// that records them in the library. At most a fixed number of batches exist
// at once and emptied ones come back for reuse, so the memory stays the same
// whatever the size of the disc: when the recorder falls that far behind,
// the scan waits for it.
//
// One thread fills and hands over (the scan), one takes (the recorder).
//
// Each side is woken only when it waits and has cause to go on, and outside
// the lock, so that it does not wake only to wait for the lock. A recorder
// that caught up with the scan may wait until several batches are waiting
// (see the constructor): on a process confined to one processor every wake
// is a switch from the scan to the recorder and back.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "catalog/ScanBatch.h"

namespace catalog {

class ScanBatchQueue {
 public:
  // `batches`: how many may exist at once, the scan's own included (at least
  // 2). `wakeAt`: the batches that wake a recorder waiting for one (at least
  // 1, at most all but the scan's; the close, a cancel and a scan waiting
  // for room wake it whatever waits).
  explicit ScanBatchQueue(size_t batches, size_t wakeAt = 1);

  // The scan's side.
  // A batch to fill first.
  std::unique_ptr<ScanBatch> firstBatch();
  // Hands over the filled `batch` and puts an empty one in its place. When
  // every batch is out, it waits until the recorder has given back half of
  // them: a scan that ran ahead then goes on for several batches at a time
  // rather than waking for each one (on a busy machine each wake-up costs a
  // turn of the scheduler). Once the recorder has
  // stopped, nothing is handed over: `batch` is emptied for reuse and false
  // comes back.
  bool handOver(std::unique_ptr<ScanBatch>& batch);
  // No more batches: `last` (may be null or empty) is handed over at once,
  // without waiting for room, since the scan takes no batch back after it;
  // the recorder takes what is waiting, then gets none. The scan's end is
  // thus never held up by a recorder that is behind: the catalogue is
  // finished while the recorder catches up.
  void close(std::unique_ptr<ScanBatch> last);
  // The recorder is to stop at once, leaving what waits unrecorded.
  void cancel();

  // The recorder's side.
  // Gives back `done` (may be null) for reuse and waits for the next batch;
  // null once the queue is closed and taken empty, or cancelled.
  std::unique_ptr<ScanBatch> next(std::unique_ptr<ScanBatch> done);
  // After next() gave null: true when the queue was cancelled rather than
  // closed and taken empty.
  bool cancelled();
  // The recorder takes no more batches (it failed): those waiting are
  // dropped and every hand-over from now on returns at once.
  void stop();

 private:
  std::unique_ptr<ScanBatch> emptyBatchLocked();
  // Under the lock: whether a hand-over may take a batch without waiting.
  bool roomForScan() const { return stopped_ || made_ < limit_ || spare_.size() >= resumeAt_; }
  // Under the lock: whether a recorder that waits may go on.
  bool recorderMayGoOn() const {
    return cancelled_ || closed_ || (!waiting_.empty() && (waiting_.size() >= wakeAt_ || scanWaiting_));
  }

  std::mutex mutex_;
  std::condition_variable filled_;   // a batch waits, or the queue was closed or cancelled
  std::condition_variable emptied_;  // a batch came back, or the recorder stopped
  std::deque<std::unique_ptr<ScanBatch>> waiting_;
  std::vector<std::unique_ptr<ScanBatch>> spare_;
  const size_t limit_;
  const size_t resumeAt_;  // spare batches that wake a waiting scan
  const size_t wakeAt_;    // batches waiting that wake a waiting recorder
  size_t made_ = 0;
  bool closed_ = false;
  bool cancelled_ = false;
  bool stopped_ = false;
  bool scanWaiting_ = false;      // for room
  bool recorderWaiting_ = false;  // for batches; cleared by the one who wakes it
};

}  // namespace catalog
