#pragma once
// CdxPageCache: the decoded nodes of one index file, kept in memory with a
// dirty set. A changed node is written when the cache is flushed or when it
// is evicted: past `limit` nodes, the least recently used quarter goes.
//
// Pointers returned by `node` and `newNode` stay valid until the next `trim`
// or `forget`: callers trim only between whole operations.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"
#include "tables/cdx/CdxNode.h"
#include "tables/error/EngineError.h"

namespace engine {

class CdxPageCache {
 public:
  static constexpr size_t kDefaultLimit = 65536;  // about 80 MB of nodes with 12-byte keys
  static constexpr size_t kSmallestLimit = 16;
  static constexpr uint32_t kFirstNodeOffset = 1024;  // after the directory header

  // `fileSize` is the size of `file` in bytes, a multiple of the page size.
  CdxPageCache(std::unique_ptr<File> file, std::string name, uint64_t fileSize);

  const std::string& name() const { return name_; }
  // End of the used pages (file size plus pages added in memory).
  uint64_t end() const { return end_; }
  // Number of pages up to `end()`: a bound for every walk over the file.
  uint64_t pageCount() const { return end_ / CdxNode::kPageSize; }
  void setLimit(size_t pages) { limit_ = pages < kSmallestLimit ? kSmallestLimit : pages; }

  // The node at `offset`, read and decoded on first use. Fails with
  // kErrIndex when the offset is not a page offset past the first
  // kFirstNodeOffset bytes and inside the file, when the page does not
  // decode, or when it was already read for another key length or pad.
  CdxNode* node(uint32_t offset, uint16_t keyLength, char pad, EngineError& error);
  // A fresh empty node (a page given up since the file was opened, or a new
  // page at the end of the file); marked dirty. Fails with kErrWrite when
  // the file would pass 2 GB, the reach of its 32-bit signed offsets.
  CdxNode* newNode(uint32_t& offset, uint16_t keyLength, char pad, bool leaf, EngineError& error);
  // A page for the caller to write itself with `writeBytes` (a bulk build):
  // a page given up earlier, or a new one at the end. Nothing of it is kept
  // here. The same failure as `newNode`.
  bool takePage(uint32_t& offset, EngineError& error);
  void markDirty(uint32_t offset);
  // The page at `offset` leaves its tree: its node is dropped and the page
  // is reused by `newNode` (written as zeros if still unused at flush).
  void release(uint32_t offset);
  // Drops every clean node (after `flush`, nothing is lost).
  void forgetClean();

  // Raw access for the 1024-byte index headers, which are not nodes.
  bool readBytes(uint64_t offset, uint8_t* buffer, size_t length, EngineError& error);
  bool writeBytes(uint64_t offset, const uint8_t* buffer, size_t length, EngineError& error);

  // Writes every dirty node and every released page still unused.
  bool flush(EngineError& error);
  // Puts what was written on stable storage.
  bool sync(EngineError& error) {
    return file_->sync() || failFile(error, kErrWrite, "cannot sync the file");
  }
  // Evicts least recently used nodes down to the limit, writing dirty ones.
  bool trim(EngineError& error);

  // Sets `error` to kErrIndex naming the file and `problem`.
  void damaged(EngineError& error, const std::string& problem) const;
  bool fail(EngineError& error, int code, const std::string& problem) const;
  // A failed file operation: the problem with the system's reason in words.
  bool failFile(EngineError& error, int code, const std::string& problem) const;

 private:
  struct Slot {
    CdxNode node;
    bool dirty = false;
    uint64_t used = 0;  // value of `tick_` at the last use
    explicit Slot(CdxNode n) : node(std::move(n)) {}
  };
  bool checkOffset(uint32_t offset, EngineError& error) const;
  bool writeNode(uint32_t offset, const CdxNode& node, EngineError& error);
  Slot& insertSlot(uint32_t offset, CdxNode node);
  Slot* slotAt(uint32_t offset) {
    size_t page = offset / CdxNode::kPageSize;
    return page < slots_.size() ? slots_[page].get() : nullptr;
  }
  bool evictOldest(size_t keep, EngineError& error);

  std::unique_ptr<File> file_;
  std::string name_;
  uint64_t end_;
  size_t limit_ = kDefaultLimit;
  // Cached nodes by page number (offset / page size); page numbers are
  // dense, so a vector finds them faster than a hash map.
  std::vector<std::unique_ptr<Slot>> slots_;
  size_t cached_ = 0;
  uint64_t tick_ = 0;
  struct FreePage {
    uint32_t offset;
    bool zeroed;
  };
  std::vector<FreePage> freePages_;
};

}  // namespace engine
