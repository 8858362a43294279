#include "catalog/ScanBatchQueue.h"

#include <algorithm>

namespace catalog {

ScanBatchQueue::ScanBatchQueue(size_t batches)
    : limit_(std::max<size_t>(batches, 2)), resumeAt_(std::max<size_t>(limit_ / 2, 1)) {}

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
  filled_.notify_one();
  emptied_.wait(lock, [this] { return stopped_ || made_ < limit_ || spare_.size() >= resumeAt_; });
  // A recorder that stopped gives nothing back: the one batch made here
  // is the scan's to reuse from now on.
  batch = emptyBatchLocked();
  return !stopped_;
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
    if (spare_.size() == resumeAt_) emptied_.notify_one();
  }
  filled_.wait(lock, [this] { return cancelled_ || closed_ || !waiting_.empty(); });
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
