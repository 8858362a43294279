#include "catalog/ScanBatch.h"

namespace catalog {

namespace {
// One name of the longest a file system gives, so that a batch just short of
// full takes it without growing.
constexpr size_t kLongestName = 4096;
}  // namespace

ScanBatch::ScanBatch() {
  events_.reserve(kEvents);
  names_.reserve(kNameBytes + kLongestName);
}

void ScanBatch::add(ScanEvent::Kind kind, const DirectoryEntry& entry) {
  const std::string& hostName = entry.host();
  ScanEvent event;
  event.kind = kind;
  event.nameIsPrintableAscii = entry.nameIsHostName;
  event.nameOffset = static_cast<uint32_t>(names_.size());
  event.nameLength = static_cast<uint32_t>(hostName.size());
  event.size = entry.size;
  event.mtime = entry.mtime;
  names_ += hostName;
  events_.push_back(event);
}

void ScanBatch::addDirectoryLeft() {
  ScanEvent event;
  event.kind = ScanEvent::Kind::DirectoryLeft;
  event.nameOffset = static_cast<uint32_t>(names_.size());
  events_.push_back(event);
}

void ScanBatch::clear() {
  events_.clear();
  names_.clear();
}

}  // namespace catalog
