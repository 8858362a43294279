#pragma once
// Inside of CdxIndex and CdxTag, shared by CdxIndex.cpp (files, directory,
// headers), CdxTag.cpp (insert, remove, rebuild) and CdxTagWalk.cpp (walks,
// seek, verify). Not for use outside the compound index.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "tables/cdx/CdxHeader.h"
#include "tables/cdx/CdxIndex.h"
#include "tables/cdx/CdxNode.h"
#include "tables/cdx/CdxPageCache.h"

namespace engine {

struct CdxIndex::Impl {
  Impl(std::unique_ptr<File> file, const std::string& name, uint64_t size)
      : cache(std::move(file), name, size) {}
  CdxPageCache cache;
  std::vector<std::unique_ptr<CdxTag>> tags;
  int entryLimit = 0;
};

// One step of a path from the root: the node and the entry index taken
// (in the leaf: the position of the pair looked for).
struct CdxPathStep {
  uint32_t offset;
  CdxNode* node;
  int index;
};

// A position in the leaf level.
struct CdxPosition {
  uint32_t leaf = 0;
  int index = 0;
};

struct CdxTag::State {
  // A tree is never deeper than this: each level multiplies the pairs by at
  // least two, and record numbers are 32-bit.
  static constexpr int kMaxDepth = 32;

  CdxIndex::Impl* index = nullptr;
  CdxTagDefinition definition;
  uint32_t headerOffset = 0;
  std::array<uint8_t, CdxHeader::kSize> header{};
  bool headerDirty = false;
  uint32_t root = 0;
  uint64_t changes = 0;  // bumped by every change, so that a cursor re-finds its pair

  // Scratch space of the operations, kept to spare allocations.
  std::vector<CdxPathStep> scratchPath;
  std::vector<uint32_t> scratchAbove;

  // Cursor of first/seek/next.
  bool positioned = false;
  CdxPosition cursor;
  std::string cursorKey;
  uint32_t cursorRecNo = 0;
  uint64_t cursorChanges = 0;

  CdxPageCache& cache() { return index->cache; }
  char pad() const;
  bool damaged(EngineError& error, const std::string& problem);
  CdxNode* load(uint32_t offset, EngineError& error);
  std::string normalKey(const std::string& key) const;
  void setRoot(uint32_t offset);
  bool finish(bool ok, EngineError& error);

  // Adds `offset` to the nodes above the next step; a node met twice on one
  // way down means the tree loops.
  bool notAbove(std::vector<uint32_t>& above, uint32_t offset, EngineError& error);
  // Descends to the leaf where the pair (key, recNo) is or belongs.
  bool descend(const std::string& key, uint32_t recNo, std::vector<CdxPathStep>& path, EngineError& error);
  bool contains(const std::string& key, EngineError& error, bool& found);
  bool repairAfterInsert(std::vector<CdxPathStep>& path, bool appended, EngineError& error);
  bool split(CdxPathStep& step, bool appended, uint32_t& newOffset, CdxNode*& newNode, EngineError& error);
  int splitPoint(const CdxNode& node, bool appended) const;
  bool growRoot(CdxPathStep& oldRoot, uint32_t newOffset, CdxNode* newNode, EngineError& error);
  bool repairAfterRemove(std::vector<CdxPathStep>& path, EngineError& error);
  bool unlink(uint32_t offset, CdxNode& node, EngineError& error);
  bool shrinkRoot(EngineError& error);
  void releaseTree();

  // Walks (CdxTagWalk.cpp).
  bool edgeLeaf(bool rightmost, uint32_t& offset, EngineError& error);
  bool stepForward(CdxPosition& pos, EngineError& error);
  bool stepBackward(CdxPosition& pos, EngineError& error);
  bool positionAt(const std::string& key, uint32_t recNo, CdxPosition& pos, bool& found, EngineError& error);
  bool seekPrefix(const std::string& prefix, bool strict, CdxPosition& pos, bool& found, EngineError& error);
  bool deliver(const CdxPosition& pos, CdxEntry& out, EngineError& error);
  // The same with the leaf at pos.leaf already loaded.
  bool deliverFrom(const CdxNode& leaf, const CdxPosition& pos, CdxEntry& out, EngineError& error);
  bool advance(CdxEntry& out, EngineError& error);
  // Checks the whole tree (see CdxTag::verify); collects its pages when asked.
  bool walkTree(EngineError& error, std::vector<uint32_t>* pages);
};

}  // namespace engine
