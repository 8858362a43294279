#pragma once
// CdxPageCache: the decoded nodes of one index file, kept in memory with a
// dirty set. A changed node is written when the cache is flushed or when it
// is evicted (least recently used first) to keep at most `limit` nodes.
//
// Pointers returned by `node` and `newNode` stay valid until the next `trim`
// or `forget`: callers trim only between whole operations.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/File.h"
#include "tables/engine/EngineError.h"
#include "tables/engine/cdx/CdxNode.h"

namespace engine {

class CdxPageCache {
 public:
  static constexpr size_t kDefaultLimit = 8192;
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
  // A fresh empty node (a page given up earlier in this session, or a new
  // page at the end of the file); marked dirty. Fails with kErrWrite when
  // the file would pass 2 GB, the reach of its 32-bit signed offsets.
  CdxNode* newNode(uint32_t& offset, uint16_t keyLength, char pad, bool leaf, EngineError& error);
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
  // Evicts least recently used nodes down to the limit, writing dirty ones.
  bool trim(EngineError& error);

  // Sets `error` to kErrIndex naming the file and `problem`.
  void damaged(EngineError& error, const std::string& problem) const;
  bool fail(EngineError& error, int code, const std::string& problem) const;

 private:
  struct Slot {
    std::unique_ptr<CdxNode> node;
    bool dirty = false;
    std::list<uint32_t>::iterator recent;
  };
  bool checkOffset(uint32_t offset, EngineError& error) const;
  bool writeNode(uint32_t offset, const CdxNode& node, EngineError& error);
  Slot& insertSlot(uint32_t offset, std::unique_ptr<CdxNode> node);

  std::unique_ptr<File> file_;
  std::string name_;
  uint64_t end_;
  size_t limit_ = kDefaultLimit;
  std::unordered_map<uint32_t, Slot> slots_;
  std::list<uint32_t> recent_;  // most recently used first
  struct FreePage {
    uint32_t offset;
    bool zeroed;
  };
  std::vector<FreePage> freePages_;
};

}  // namespace engine
