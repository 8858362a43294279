#include "catalog/ScanBatchQueue.h"

#include <algorithm>

namespace catalog {

ScanBatchQueue::ScanBatchQueue(size_t batches, size_t wakeAt)
    : limit_(std::max<size_t>(batches, 2)),
      resumeAt_(std::max<size_t>(limit_ / 2, 1)),
      wakeAt_(std::clamp<size_t>(wakeAt, 1, limit_ - 1)) {}

std::unique_ptr<ScanBatch> ScanBatchQueue::emptyBatchLocked() {
  if (!spare_.empty()) {
    std::unique_ptr<ScanBatch> batch = std::move(spare_.back());
    spare_.pop_back();
    return batch;
  }
  ++made_;
  return std::make_unique<ScanBatch>();
}

std::unique_ptr<ScanBatch> ScanBatchQueue::firstBatch() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return emptyBatchLocked();
}

bool ScanBatchQueue::handOver(std::unique_ptr<ScanBatch>& batch) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) {
    batch->clear();
    return false;
  }
  waiting_.push_back(std::move(batch));
  if (!roomForScan()) {
    // The recorder is to go on whatever it was waiting for.
    scanWaiting_ = true;
    if (recorderWaiting_) {
      recorderWaiting_ = false;
      lock.unlock();
      filled_.notify_one();
      lock.lock();
    }
    emptied_.wait(lock, [this] { return roomForScan(); });
    scanWaiting_ = false;
  }
  const bool wakeRecorder = recorderWaiting_ && recorderMayGoOn();
  if (wakeRecorder) recorderWaiting_ = false;
  // A recorder that stopped gives nothing back: the one batch made here
  // is the scan's to reuse from now on.
  batch = emptyBatchLocked();
  const bool taken = !stopped_;
  lock.unlock();
  if (wakeRecorder) filled_.notify_one();
  return taken;
}

void ScanBatchQueue::close(std::unique_ptr<ScanBatch> last) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // The last batch is one of those already made: no more exist than before.
  if (last && !last->empty() && !stopped_) waiting_.push_back(std::move(last));
  closed_ = true;
  filled_.notify_one();
}

void ScanBatchQueue::cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  filled_.notify_one();
}

std::unique_ptr<ScanBatch> ScanBatchQueue::next(std::unique_ptr<ScanBatch> done) {
  if (done) done->clear();
  std::unique_lock<std::mutex> lock(mutex_);
  if (done) {
    spare_.push_back(std::move(done));
    if (scanWaiting_ && spare_.size() == resumeAt_) {
      lock.unlock();
      emptied_.notify_one();
      lock.lock();
    }
  }
  // Caught up with the scan: wait until a few batches are ready. The flag
  // is set for each wait, as a waker clears it when it wakes.
  if (waiting_.empty()) {
    while (!recorderMayGoOn()) {
      recorderWaiting_ = true;
      filled_.wait(lock);
    }
    recorderWaiting_ = false;
  }
  if (cancelled_ || waiting_.empty()) return nullptr;
  std::unique_ptr<ScanBatch> batch = std::move(waiting_.front());
  waiting_.pop_front();
  return batch;
}

bool ScanBatchQueue::cancelled() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return cancelled_;
}

void ScanBatchQueue::stop() {
  std::deque<std::unique_ptr<ScanBatch>> dropped;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    dropped.swap(waiting_);
    emptied_.notify_one();
  }
}

}  // namespace catalog
