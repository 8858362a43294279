#include "catalog/ScanBatch.h"

#include <algorithm>
#include <cstring>

namespace catalog {

namespace {
// One name of the longest a file system gives, so that a batch just short of
// full takes it without growing.
constexpr size_t kLongestName = 4096;
}  // namespace

ScanBatch::ScanBatch()
    : names_(std::make_unique<char[]>(kNameBytes + kLongestName)), namesRoom_(kNameBytes + kLongestName) {
  events_.reserve(kEvents);
}

void ScanBatch::addDirectoryLeft() {
  ScanEvent event;
  event.kind = ScanEvent::Kind::DirectoryLeft;
  event.nameOffset = static_cast<uint32_t>(namesUsed_);
  events_.push_back(event);
}

void ScanBatch::growNames(size_t length) {
  const size_t room = std::max(namesRoom_ * 2, namesUsed_ + length);
  std::unique_ptr<char[]> grown(new char[room]);
  std::memcpy(grown.get(), names_.get(), namesUsed_);
  names_ = std::move(grown);
  namesRoom_ = room;
}

void ScanBatch::clear() {
  events_.clear();
  namesUsed_ = 0;
}

}  // namespace catalog
