/*
 * Keeps decoded index pages in a map keyed by file offset, with a list ordering the offsets from
 * most to least recently used. Each slot holds an iterator into that list, so a hit moves its
 * offset to the front in constant time. node reads and decodes a page on a miss, newNode hands out
 * a released page or extends the in-memory end, and release queues a page for reuse. flush zeroes
 * released pages not yet handed out, then writes dirty nodes in offset order. trim writes and
 * evicts from the back of the list until the limit holds.
 */
#include "tables/engine/cdx/CdxPageCache.h"

#include <algorithm>
#include <cstdint>

namespace engine {

CdxPageCache::CdxPageCache(std::unique_ptr<File> file, std::string name, uint64_t fileSize)
    : file_(std::move(file)), name_(std::move(name)), end_(fileSize) {}

void CdxPageCache::damaged(EngineError& error, const std::string& problem) const {
  error.set(kErrIndex, {"File Name:", name_, problem});
}

bool CdxPageCache::fail(EngineError& error, int code, const std::string& problem) const {
  error.set(code, {"File Name:", name_, problem});
  return false;
}

bool CdxPageCache::checkOffset(uint32_t offset, EngineError& error) const {
  // A valid offset is a multiple of the page size, at or past 1024, and wholly before end_. The
  // sum is taken in 64 bits so an offset near 4 GB cannot wrap. With 512-byte pages and end_ 2048,
  // offset 1536 passes and 2048 fails.
  if (offset % CdxNode::kPageSize != 0 || offset < kFirstNodeOffset || uint64_t(offset) + CdxNode::kPageSize > end_) {
    damaged(error, "node offset " + std::to_string(offset) + " is not a page of the file");
    return false;
  }
  return true;
}

CdxPageCache::Slot& CdxPageCache::insertSlot(uint32_t offset, std::unique_ptr<CdxNode> node) {
  recent_.push_front(offset);
  Slot& slot = slots_[offset];
  slot.node = std::move(node);
  slot.recent = recent_.begin();
  return slot;
}

CdxNode* CdxPageCache::node(uint32_t offset, uint16_t keyLength, char pad, EngineError& error) {
  auto found = slots_.find(offset);
  if (found != slots_.end()) {
    CdxNode* cached = found->second.node.get();
    // A cached node is tied to the key length and pad of its first reader. Another tag reaching
    // the same page with other settings means two trees share it.
    if (cached->keyLength() != keyLength || cached->pad() != pad) {
      damaged(error, "node at " + std::to_string(offset) + " belongs to two tags");
      return nullptr;
    }
    // splice moves the list element to the front without invalidating the iterator stored in the
    // slot.
    recent_.splice(recent_.begin(), recent_, found->second.recent);
    return cached;
  }
  if (!checkOffset(offset, error)) return nullptr;
  uint8_t page[CdxNode::kPageSize];
  if (!readBytes(offset, page, sizeof page, error)) return nullptr;
  auto decoded = std::make_unique<CdxNode>(keyLength, pad, true);
  std::string problem;
  if (!CdxNode::decode(page, keyLength, pad, *decoded, problem)) {
    damaged(error, "node at " + std::to_string(offset) + ": " + problem);
    return nullptr;
  }
  // The cache owns the node; the returned pointer lives until the page is evicted, released or
  // forgotten.
  return insertSlot(offset, std::move(decoded)).node.get();
}

CdxNode* CdxPageCache::newNode(uint32_t& offset, uint16_t keyLength, char pad, bool leaf, EngineError& error) {
  // Reusing a freed page needs no growth, so the size limit applies only when the file must
  // extend. INT32_MAX keeps every offset within signed 32-bit range.
  if (freePages_.empty() && end_ + CdxNode::kPageSize > uint64_t(INT32_MAX)) {
    fail(error, kErrWrite, "the index file is full");
    return nullptr;
  }
  if (!freePages_.empty()) {
    offset = freePages_.back().offset;
    freePages_.pop_back();
  } else {
    offset = static_cast<uint32_t>(end_);
    end_ += CdxNode::kPageSize;
  }
  Slot& slot = insertSlot(offset, std::make_unique<CdxNode>(keyLength, pad, leaf));
  // Marked dirty so that even an empty new node reaches the file at flush or eviction.
  slot.dirty = true;
  return slot.node.get();
}

void CdxPageCache::markDirty(uint32_t offset) {
  auto found = slots_.find(offset);
  if (found != slots_.end()) found->second.dirty = true;
}

void CdxPageCache::release(uint32_t offset) {
  auto found = slots_.find(offset);
  if (found != slots_.end()) {
    recent_.erase(found->second.recent);
    slots_.erase(found);
  }
  // The page is queued even when it was never cached. newNode takes from the back, so the last
  // released page is reused first.
  freePages_.push_back({offset, false});
}

void CdxPageCache::forgetClean() {
  for (auto it = slots_.begin(); it != slots_.end();) {
    // Dirty nodes stay, since dropping them would lose changes not yet written.
    if (it->second.dirty) {
      ++it;
      continue;
    }
    recent_.erase(it->second.recent);
    it = slots_.erase(it);
  }
}

bool CdxPageCache::readBytes(uint64_t offset, uint8_t* buffer, size_t length, EngineError& error) {
  long n = file_->read(offset, buffer, length);
  // A short read counts as a failure, as when the range runs past the end of the file.
  if (n != static_cast<long>(length)) {
    return fail(error, kErrRead, "cannot read " + std::to_string(length) + " bytes at " + std::to_string(offset));
  }
  return true;
}

bool CdxPageCache::writeBytes(uint64_t offset, const uint8_t* buffer, size_t length, EngineError& error) {
  if (!file_->write(offset, buffer, length)) {
    return fail(error, kErrWrite, "cannot write " + std::to_string(length) + " bytes at " + std::to_string(offset));
  }
  return true;
}

bool CdxPageCache::writeNode(uint32_t offset, const CdxNode& node, EngineError& error) {
  // Refuses to encode a node whose contents outgrew the page, reporting damage instead of writing
  // a cut-off page.
  if (node.usedBytes() > node.capacity()) {
    damaged(error, "node at " + std::to_string(offset) + " overflows its page");
    return false;
  }
  uint8_t page[CdxNode::kPageSize];
  node.encode(page);
  return writeBytes(offset, page, sizeof page, error);
}

bool CdxPageCache::flush(EngineError& error) {
  static const uint8_t kZeros[CdxNode::kPageSize] = {};
  // Each released page still unused is zeroed once; the flag stops later flushes from rewriting
  // it. newNode may still hand it out afterwards.
  for (FreePage& page : freePages_) {
    if (!page.zeroed && !writeBytes(page.offset, kZeros, sizeof kZeros, error)) return false;
    page.zeroed = true;
  }
  // Offsets are gathered and sorted because the map itself has no order.
  std::vector<uint32_t> dirty;
  for (const auto& entry : slots_) {
    if (entry.second.dirty) dirty.push_back(entry.first);
  }
  std::sort(dirty.begin(), dirty.end());  // one forward pass over the file
  for (uint32_t offset : dirty) {
    Slot& slot = slots_[offset];
    // A write failure returns at once, leaving this node and later ones dirty for a later flush.
    if (!writeNode(offset, *slot.node, error)) return false;
    slot.dirty = false;
  }
  return true;
}

bool CdxPageCache::trim(EngineError& error) {
  while (slots_.size() > limit_) {
    // The back of the list is the least recently used offset. A dirty node is written before it is
    // dropped, and a write failure stops trimming with that node still cached.
    uint32_t offset = recent_.back();
    auto found = slots_.find(offset);
    if (found->second.dirty && !writeNode(offset, *found->second.node, error)) return false;
    recent_.pop_back();
    slots_.erase(found);
  }
  return true;
}

}  // namespace engine
