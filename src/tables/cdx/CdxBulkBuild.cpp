// The bulk build of one tag from pairs already in tag order: the leaves are
// filled left to right, each until the next pair would not fit, then each
// interior level over the one below it, until a level has one node, the
// root. This is the tree one INDEX command writes: every node but the last
// of its level is full. Pages are encoded here and written straight to the
// file in runs of consecutive pages; none passes through the page cache, so
// the cost per pair does not grow with the size of the tag. The leaves, which
// hold every pair, are packed by CdxLeafPacker; the few interior nodes go
// through CdxNode.
#include <string>
#include <string_view>
#include <vector>

#include "tables/cdx/CdxIndexImpl.h"
#include "tables/cdx/CdxLeafPacker.h"
#include "tables/cdx/CdxPairBuffer.h"

namespace engine {

namespace {

// Encoded pages gathered until the next one does not follow the last on file.
class PageRunWriter {
 public:
  explicit PageRunWriter(CdxPageCache& cache) : cache_(cache) {}

  bool write(uint32_t offset, const uint8_t* page, EngineError& error) {
    const bool follows = !run_.empty() && offset == start_ + run_.size();
    if ((!follows || run_.size() >= kRunBytes) && !flush(error)) return false;
    if (run_.empty()) start_ = offset;
    run_.insert(run_.end(), page, page + CdxNode::kPageSize);
    return true;
  }
  bool flush(EngineError& error) {
    if (run_.empty()) return true;
    const bool ok = cache_.writeBytes(start_, run_.data(), run_.size(), error);
    run_.clear();
    return ok;
  }

 private:
  static constexpr size_t kRunBytes = 256 * 1024;
  CdxPageCache& cache_;
  uint64_t start_ = 0;
  std::vector<uint8_t> run_;
};

// The last pair and the page of each node of a level: the entries of the
// level above.
struct LevelSummary {
  std::string keys;  // keyLength bytes a node
  std::vector<uint32_t> recNos;
  std::vector<uint32_t> offsets;
  size_t size() const { return offsets.size(); }
};

// Writes the leaf level left to right. Each leaf is written once it is known
// to be full, with its right sibling's page already taken.
class LeafWriter {
 public:
  LeafWriter(CdxPageCache& cache, PageRunWriter& out, uint16_t keyLength, char pad, int entryLimit)
      : cache_(cache), out_(out), keyLength_(keyLength), leaf_(keyLength, pad, entryLimit) {}

  // `key` stays in place until the build ends.
  bool add(const char* key, uint32_t recNo, EngineError& error) {
    if (!started_ && !start(error)) return false;
    if (leaf_.add(key, recNo)) return true;
    uint32_t next = 0;
    if (!cache_.takePage(next, error) || !emit(static_cast<int32_t>(next), error)) return false;
    offset_ = next;
    leaf_.clear();
    leaf_.add(key, recNo);
    return true;
  }
  // Writes the last leaf (an empty one when the tag has no pairs).
  bool finish(EngineError& error) {
    if (!started_ && !start(error)) return false;
    return emit(CdxNode::kNoSibling, error);
  }
  const LevelSummary& summary() const { return summary_; }

 private:
  bool start(EngineError& error) {
    started_ = true;
    return cache_.takePage(offset_, error);
  }
  bool emit(int32_t right, EngineError& error) {
    const bool first = summary_.size() == 0;
    uint8_t page[CdxNode::kPageSize];
    leaf_.encode(page, first && right == CdxNode::kNoSibling,
                 first ? CdxNode::kNoSibling : static_cast<int32_t>(summary_.offsets.back()), right);
    if (!out_.write(offset_, page, error)) return false;
    if (leaf_.count() > 0) {
      summary_.keys.append(leaf_.lastKey(), keyLength_);
      summary_.recNos.push_back(leaf_.lastRecNo());
    }
    summary_.offsets.push_back(offset_);
    return true;
  }

  CdxPageCache& cache_;
  PageRunWriter& out_;
  uint16_t keyLength_;
  CdxLeafPacker leaf_;
  bool started_ = false;
  uint32_t offset_ = 0;
  LevelSummary summary_;
};

// Writes one interior level left to right, as LeafWriter the leaves.
class LevelWriter {
 public:
  LevelWriter(CdxPageCache& cache, PageRunWriter& out, uint16_t keyLength, char pad, int entryLimit)
      : cache_(cache), out_(out), node_(keyLength, pad, false), entryLimit_(entryLimit) {}

  bool add(std::string_view key, uint32_t recNo, uint32_t child, EngineError& error) {
    if (!started_ && !start(error)) return false;
    node_.insert(node_.count(), key, recNo, child);
    if (node_.count() == 1 || node_.fits(entryLimit_)) return true;
    node_.erase(node_.count() - 1);
    uint32_t next = 0;
    if (!cache_.takePage(next, error) || !emit(static_cast<int32_t>(next), error)) return false;
    offset_ = next;
    node_.clear();
    node_.insert(0, key, recNo, child);
    return true;
  }
  // Writes the last node.
  bool finish(EngineError& error) {
    if (!started_ && !start(error)) return false;
    return emit(CdxNode::kNoSibling, error);
  }
  const LevelSummary& summary() const { return summary_; }

 private:
  bool start(EngineError& error) {
    started_ = true;
    return cache_.takePage(offset_, error);
  }
  bool emit(int32_t right, EngineError& error) {
    node_.setLeft(summary_.size() == 0 ? CdxNode::kNoSibling : static_cast<int32_t>(summary_.offsets.back()));
    node_.setRight(right);
    node_.setRoot(summary_.size() == 0 && right == CdxNode::kNoSibling);
    uint8_t page[CdxNode::kPageSize];
    node_.encode(page);
    if (!out_.write(offset_, page, error)) return false;
    if (node_.count() > 0) {
      const int last = node_.count() - 1;
      summary_.keys.append(node_.key(last));
      summary_.recNos.push_back(node_.recNo(last));
    }
    summary_.offsets.push_back(offset_);
    return true;
  }

  CdxPageCache& cache_;
  PageRunWriter& out_;
  CdxNode node_;
  int entryLimit_;
  bool started_ = false;
  uint32_t offset_ = 0;
  LevelSummary summary_;
};

}  // namespace

bool CdxTag::buildSorted(const CdxPairBuffer& pairs, EngineError& error) {
  State& s = *state_;
  const uint16_t keyLength = s.definition.keyLength;
  if (pairs.keyLength() != keyLength) {
    return s.cache().fail(error, kErrWrite,
                          "tag " + s.definition.name + ": pairs of key length " +
                              std::to_string(pairs.keyLength()) + " for keys of " +
                              std::to_string(keyLength));
  }
  s.releaseTree();
  ++s.changes;
  s.positioned = false;
  PageRunWriter out(s.cache());
  LeafWriter leaves(s.cache(), out, keyLength, s.pad(), s.index->entryLimit);
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (!leaves.add(pairs.key(i).data(), pairs.recNo(i), error)) return s.finish(false, error);
  }
  if (!leaves.finish(error)) return s.finish(false, error);
  LevelSummary level = leaves.summary();
  while (level.size() > 1) {
    LevelWriter above(s.cache(), out, keyLength, s.pad(), s.index->entryLimit);
    for (size_t i = 0; i < level.size(); ++i) {
      const std::string_view key = std::string_view(level.keys).substr(i * keyLength, keyLength);
      if (!above.add(key, level.recNos[i], level.offsets[i], error)) return s.finish(false, error);
    }
    if (!above.finish(error)) return s.finish(false, error);
    level = above.summary();
  }
  if (!out.flush(error)) return s.finish(false, error);
  s.setRoot(level.offsets.front());
  return s.finish(true, error);
}

}  // namespace engine
