/*
 * Caches decoded nodes of one index file in slots indexed by page number, each stamped with a use
 * tick. `node` returns a cached node, or reads, checks and decodes its page. `newNode` hands out a
 * released page or appends one at `end_`, and marks the new node dirty. Released pages wait on a
 * free list and are written as zeros at `flush`, which then writes dirty nodes in file order.
 * `trim` and `evictOldest` shrink the cache by least recent use, writing dirty nodes before
 * dropping them.
 */
#include "tables/cdx/CdxPageCache.h"

#include <algorithm>
#include <cstdint>

namespace engine {

// `end_` starts at the file size and grows as `takePage` appends pages.
CdxPageCache::CdxPageCache(std::unique_ptr<File> file, std::string name, uint64_t fileSize)
    : file_(std::move(file)), name_(std::move(name)), end_(fileSize) {}

// Only sets the error; callers return the failure themselves.
void CdxPageCache::damaged(EngineError& error, const std::string& problem) const {
  error.set(kErrIndex, {"File Name:", name_, problem});
}

bool CdxPageCache::fail(EngineError& error, int code, const std::string& problem) const {
  error.set(code, {"File Name:", name_, problem});
  return false;
}

bool CdxPageCache::failFile(EngineError& error, int code, const std::string& problem) const {
  // The file's last error is taken before anything else, so the reported reason is the read or
  // write failure itself.
  const int reason = file_->lastError();
  error.set(code, {"File Name:", name_, withReason(problem, reason)}, reason);
  return false;
}

bool CdxPageCache::checkOffset(uint32_t offset, EngineError& error) const {
  // The offset must be page-aligned, lie at or after the first node, and have its whole page
  // within `end_`.
  if (offset % CdxNode::kPageSize != 0 || offset < kFirstNodeOffset ||
      uint64_t(offset) + CdxNode::kPageSize > end_) {
    damaged(error, "node offset " + std::to_string(offset) + " is not a page of the file");
    return false;
  }
  return true;
}

CdxPageCache::Slot& CdxPageCache::insertSlot(uint32_t offset, CdxNode node) {
  size_t page = offset / CdxNode::kPageSize;
  // Growing to at least `pageCount()` avoids repeated resizes as pages are touched.
  if (page >= slots_.size()) slots_.resize(std::max<size_t>(page + 1, size_t(pageCount())));
  slots_[page] = std::make_unique<Slot>(std::move(node));
  slots_[page]->used = ++tick_;
  ++cached_;
  return *slots_[page];
}

CdxNode* CdxPageCache::node(uint32_t offset, uint16_t keyLength, char pad, EngineError& error) {
  // An unaligned offset skips the lookup and is then rejected by `checkOffset`.
  if (Slot* slot = offset % CdxNode::kPageSize == 0 ? slotAt(offset) : nullptr) {
    // The same page asked for with another key length or pad means two tags point at it.
    if (slot->node.keyLength() != keyLength || slot->node.pad() != pad) {
      damaged(error, "node at " + std::to_string(offset) + " belongs to two tags");
      return nullptr;
    }
    slot->used = ++tick_;
    return &slot->node;
  }
  if (!checkOffset(offset, error)) return nullptr;
  uint8_t page[CdxNode::kPageSize];
  if (!readBytes(offset, page, sizeof page, error)) return nullptr;
  // This node is only a placeholder; `decode` replaces it entirely.
  CdxNode decoded(keyLength, pad, true);
  std::string problem;
  if (!CdxNode::decode(page, keyLength, pad, decoded, problem)) {
    damaged(error, "node at " + std::to_string(offset) + ": " + problem);
    return nullptr;
  }
  return &insertSlot(offset, std::move(decoded)).node;
}

bool CdxPageCache::takePage(uint32_t& offset, EngineError& error) {
  // The most recently released page is reused first; otherwise the file grows by one page.
  if (!freePages_.empty()) {
    offset = freePages_.back().offset;
    freePages_.pop_back();
    return true;
  }
  // The file is not allowed to grow past INT32_MAX.
  if (end_ + CdxNode::kPageSize > uint64_t(INT32_MAX))
    return fail(error, kErrWrite, "the index file is full");
  offset = static_cast<uint32_t>(end_);
  end_ += CdxNode::kPageSize;
  return true;
}

CdxNode* CdxPageCache::newNode(uint32_t& offset, uint16_t keyLength, char pad, bool leaf,
                               EngineError& error) {
  if (!takePage(offset, error)) return nullptr;
  Slot& slot = insertSlot(offset, CdxNode(keyLength, pad, leaf));
  // A new node is dirty from the start, so `flush` writes it even if nothing is added to it.
  slot.dirty = true;
  return &slot.node;
}

void CdxPageCache::markDirty(uint32_t offset) {
  // Callers must mark a changed node dirty; an uncached offset is ignored.
  if (Slot* slot = slotAt(offset)) slot->dirty = true;
}

void CdxPageCache::release(uint32_t offset) {
  if (slotAt(offset)) {
    // The cached node is dropped without being written, and its page is queued for zeroing at the
    // next `flush`.
    slots_[offset / CdxNode::kPageSize].reset();
    --cached_;
  }
  freePages_.push_back({offset, false});
}

void CdxPageCache::forgetClean() {
  for (auto& slot : slots_) {
    // Dirty nodes stay cached, so no change is lost.
    if (slot && !slot->dirty) {
      slot.reset();
      --cached_;
    }
  }
}

bool CdxPageCache::readBytes(uint64_t offset, uint8_t* buffer, size_t length, EngineError& error) {
  long n = file_->read(offset, buffer, length);
  // A short read counts as a failure, the same as an error.
  if (n != static_cast<long>(length)) {
    return failFile(error, kErrRead,
                    "cannot read " + std::to_string(length) + " bytes at " + std::to_string(offset));
  }
  return true;
}

bool CdxPageCache::writeBytes(uint64_t offset, const uint8_t* buffer, size_t length, EngineError& error) {
  if (!file_->write(offset, buffer, length)) {
    return failFile(error, kErrWrite,
                    "cannot write " + std::to_string(length) + " bytes at " + std::to_string(offset));
  }
  return true;
}

bool CdxPageCache::writeNode(uint32_t offset, const CdxNode& node, EngineError& error) {
  // `encode` requires the node to fit its page, so an overflowing node is reported as damage
  // instead.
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
  for (FreePage& page : freePages_) {
    if (!page.zeroed && !writeBytes(page.offset, kZeros, sizeof kZeros, error)) return false;
    // Marked zeroed so that later flushes skip this page.
    page.zeroed = true;
  }
  // Dirty flags are cleared only after a successful write, so a failed flush can be retried.
  for (size_t page = 0; page < slots_.size(); ++page) {  // one forward pass over the file
    Slot* slot = slots_[page].get();
    if (!slot || !slot->dirty) continue;
    if (!writeNode(static_cast<uint32_t>(page * CdxNode::kPageSize), slot->node, error)) return false;
    slot->dirty = false;
  }
  return true;
}

// Drops all but the `keep` most recently used nodes, writing changed ones
// in file order.
bool CdxPageCache::evictOldest(size_t keep, EngineError& error) {
  std::vector<std::pair<uint64_t, size_t>> byUse;  // (last use, page)
  byUse.reserve(cached_);
  for (size_t page = 0; page < slots_.size(); ++page) {
    if (slots_[page]) byUse.emplace_back(slots_[page]->used, page);
  }
  // With keep at or above the count, nothing is dropped.
  size_t drop = byUse.size() - std::min(keep, byUse.size());
  // Partitions the list so the first `drop` pairs have the oldest use ticks.
  std::nth_element(byUse.begin(), byUse.begin() + drop, byUse.end());
  std::vector<size_t> pages;
  for (size_t i = 0; i < drop; ++i) pages.push_back(byUse[i].second);
  std::sort(pages.begin(), pages.end());
  for (size_t page : pages) {
    Slot& slot = *slots_[page];
    // A dirty node is written before its slot is freed; on a write failure this slot and the later
    // ones stay cached.
    if (slot.dirty && !writeNode(static_cast<uint32_t>(page * CdxNode::kPageSize), slot.node, error))
      return false;
    slots_[page].reset();
    --cached_;
  }
  return true;
}

bool CdxPageCache::trim(EngineError& error) {
  // Eviction goes down to three quarters of the limit (100 keeps 75), so it does not run again on
  // the very next call.
  return cached_ <= limit_ || evictOldest(limit_ - limit_ / 4, error);
}

}  // namespace engine
