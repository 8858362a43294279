// Reading one tag's B-tree: walks in tag order, seek by key prefix, and the
// full check of every page.
#include <unordered_set>

#include "tables/cdx/CdxIndexImpl.h"

namespace engine {

namespace {

// Gives a page offset the signed form that sibling links hold, so it can be compared with left()
// and right() and with kNoSibling.
int32_t link(uint32_t offset) { return static_cast<int32_t>(offset); }

// Orders two pairs by key bytes, then by record number, returning negative, zero or positive; for
// example ("AB", 5) against ("AB", 7) gives -1.
int comparePairs(const std::string& a, uint32_t aRec, std::string_view b, uint32_t bRec) {
  int c = std::string_view(a).compare(b);  // unsigned bytes, as char_traits<char> compares
  if (c != 0) return c;
  return aRec < bRec ? -1 : (aRec > bRec ? 1 : 0);
}

}  // namespace

// Always follows the first child, or the last when `rightmost`, until a leaf; scratchAbove and
// kMaxDepth stop a cycle or an endless descent. The leaf found may be empty, so callers step from
// it rather than read it.
bool CdxTag::State::edgeLeaf(bool rightmost, uint32_t& offset, EngineError& error) {
  offset = root;
  scratchAbove.clear();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (!notAbove(scratchAbove, offset, error)) return false;
    CdxNode* node = load(offset, error);
    if (!node) return false;
    if (node->isLeaf()) return true;
    if (node->count() == 0)
      return damaged(error, "interior node at " + std::to_string(offset) + " has no entries");
    offset = node->child(rightmost ? node->count() - 1 : 0);
  }
  return damaged(error, "the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
}

// Moves to the next pair in key order, across empty leaves; false at the
// end (error unset) or on damage.
bool CdxTag::State::stepForward(CdxPosition& pos, EngineError& error) {
  CdxNode* node = load(pos.leaf, error);
  if (!node) return false;
  // An index of -1, as first() sets it, becomes 0 here, so the first pair of the starting leaf is
  // not skipped.
  if (pos.index + 1 < node->count()) {
    ++pos.index;
    return true;
  }
  // A sound chain visits fewer leaves than the file has pages, so running past pageCount means the
  // sibling links form a loop.
  uint64_t guard = cache().pageCount();
  for (int32_t next = node->right(); next != CdxNode::kNoSibling; next = node->right()) {
    if (guard-- == 0) return damaged(error, "the chain of leaves loops");
    node = load(static_cast<uint32_t>(next), error);
    if (!node) return false;
    if (!node->isLeaf())
      return damaged(error, "right sibling " + std::to_string(next) + " of a leaf is not a leaf");
    if (node->count() > 0) {
      pos = {static_cast<uint32_t>(next), 0};
      return true;
    }
  }
  return false;
}

bool CdxTag::State::stepBackward(CdxPosition& pos, EngineError& error) {
  CdxNode* node = load(pos.leaf, error);
  if (!node) return false;
  // An index equal to count stands for one past the last pair, so callers that set it there get
  // the last pair; an index of 0 goes on to the left sibling.
  if (pos.index > 0 && pos.index <= node->count()) {
    --pos.index;
    return true;
  }
  uint64_t guard = cache().pageCount();
  for (int32_t previous = node->left(); previous != CdxNode::kNoSibling; previous = node->left()) {
    if (guard-- == 0) return damaged(error, "the chain of leaves loops");
    node = load(static_cast<uint32_t>(previous), error);
    if (!node) return false;
    if (!node->isLeaf())
      return damaged(error, "left sibling " + std::to_string(previous) + " of a leaf is not a leaf");
    if (node->count() > 0) {
      pos = {static_cast<uint32_t>(previous), node->count() - 1};
      return true;
    }
  }
  return false;
}

// The first pair >= (key, recNo); `found` false when there is none.
bool CdxTag::State::positionAt(const std::string& key, uint32_t recNo, CdxPosition& pos, bool& found,
                               EngineError& error) {
  if (!descend(key, recNo, scratchPath, error)) return false;
  const CdxPathStep& leaf = scratchPath.back();
  pos = {leaf.offset, leaf.index};
  found = leaf.index < leaf.node->count();
  // A leaf that has pairs but none at or above (key, recNo) sends the search on: from its last
  // pair, stepForward finds the next pair in later leaves. Only an empty leaf (an empty tree)
  // stops here with nothing found.
  if (found || leaf.node->count() == 0) return true;
  pos.index = leaf.node->count() - 1;
  found = stepForward(pos, error);
  // stepForward returns false both at the end and on damage; only damage sets `error`, so the end
  // of the tag still counts as success.
  return !error.failed();
}

// The first pair whose key, over prefix.size() bytes, is >= prefix (> when
// `strict`).
bool CdxTag::State::seekPrefix(const std::string& prefix, bool strict, CdxPosition& pos, bool& found,
                               EngineError& error) {
  uint32_t offset = root;
  found = false;
  scratchAbove.clear();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (!notAbove(scratchAbove, offset, error)) return false;
    CdxNode* node = load(offset, error);
    if (!node) return false;
    // In an interior node, i is the first entry whose pair is not below the prefix; an i equal to
    // count means every child's last pair falls short, so nothing matches and `found` stays false.
    int i = node->prefixBound(prefix, strict);
    if (node->isLeaf()) {
      pos = {offset, i};
      found = i < node->count();
      if (found || node->count() == 0) return true;
      pos.index = node->count() - 1;
      found = stepForward(pos, error);
      return !error.failed();
    }
    if (i == node->count()) return true;
    offset = node->child(i);
  }
  return damaged(error, "the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
}

bool CdxTag::State::deliver(const CdxPosition& pos, CdxEntry& out, EngineError& error) {
  CdxNode* node = load(pos.leaf, error);
  return node && deliverFrom(*node, pos, out, error);
}

bool CdxTag::State::deliverFrom(const CdxNode& leaf, const CdxPosition& pos, CdxEntry& out,
                                EngineError& error) {
  // Each pair delivered must come strictly after the cursor's pair in the tag's direction; a pair
  // that does not means damaged order, and clearing `positioned` makes later next() calls stop.
  std::string_view key = leaf.key(pos.index);
  uint32_t recNo = leaf.recNo(pos.index);
  if (positioned) {
    int order = comparePairs(cursorKey, cursorRecNo, key, recNo);
    if (definition.descending ? order <= 0 : order >= 0) {
      positioned = false;
      return damaged(error, "keys out of order in leaf " + std::to_string(pos.leaf));
    }
  }
  out.key.assign(key.data(), key.size());
  out.recNo = recNo;
  positioned = true;
  cursor = pos;
  cursorKey = out.key;
  cursorRecNo = recNo;
  // Storing the change count lets advance tell whether the tree changed since this pair and its
  // position may be stale.
  cursorChanges = changes;
  return true;
}

// The pair after the cursor in tag order; the cursor's place is found again
// when the tag changed since.
bool CdxTag::State::advance(CdxEntry& out, EngineError& error) {
  CdxPosition pos = cursor;
  bool moved = false;
  // Only an unchanged ascending tag takes the fast path; a descending tag always steps backward
  // below.
  if (cursorChanges == changes && !definition.descending) {
    // The common step: the next pair of the same leaf, from the node at hand.
    CdxNode* node = load(pos.leaf, error);
    if (!node) return false;
    if (pos.index + 1 < node->count()) {
      ++pos.index;
      return deliverFrom(*node, pos, out, error);
    }
  }
  if (cursorChanges == changes) {
    moved = definition.descending ? stepBackward(pos, error) : stepForward(pos, error);
  } else {
    // The tag changed, so the cursor's place is found again from its saved pair. Ascending: if the
    // first pair >= the cursor is the cursor itself, the walk steps past it; otherwise that pair
    // is already the next one. Descending: stepBackward from the first pair >= the cursor, or from
    // past the last pair when there is none, gives the last pair below the cursor.
    bool found = false;
    if (!positionAt(cursorKey, cursorRecNo, pos, found, error)) return false;
    if (definition.descending) {
      if (!found) {
        if (!edgeLeaf(true, pos.leaf, error)) return false;
        pos.index = load(pos.leaf, error)->count();
      }
      moved = stepBackward(pos, error);
    } else {
      CdxNode* node = found ? load(pos.leaf, error) : nullptr;
      bool same = node && node->comparePair(pos.index, cursorKey, cursorRecNo) == 0;
      moved = same ? stepForward(pos, error) : found;
    }
  }
  if (!moved) {
    positioned = false;
    return false;
  }
  return deliver(pos, out, error);
}

bool CdxTag::first(CdxEntry& out, EngineError& error) {
  State& s = *state_;
  s.positioned = false;
  CdxPosition pos;
  if (!s.edgeLeaf(s.definition.descending, pos.leaf, error)) return s.finish(false, error);
  bool moved = false;
  if (s.definition.descending) {
    // An index of count, or -1 for ascending order, makes the first step land on the last, or
    // first, pair, crossing empty leaves.
    pos.index = s.load(pos.leaf, error)->count();
    moved = s.stepBackward(pos, error);
  } else {
    pos.index = -1;
    moved = s.stepForward(pos, error);
  }
  return s.finish(moved && s.deliver(pos, out, error), error);
}

bool CdxTag::seek(const std::string& keyOrPrefix, CdxEntry& out, EngineError& error) {
  State& s = *state_;
  s.positioned = false;
  // Stored keys are keyLength bytes, so bytes beyond that cannot match and are cut off.
  std::string prefix = keyOrPrefix.substr(0, s.definition.keyLength);
  CdxPosition pos;
  bool found = false;
  // A descending seek asks for the first pair strictly beyond the prefix, then steps back one,
  // ending on the last pair whose key over prefix.size() bytes is <= the prefix.
  if (!s.seekPrefix(prefix, s.definition.descending, pos, found, error)) return s.finish(false, error);
  if (s.definition.descending) {
    // The pair just before the first one whose key is beyond the prefix.
    if (!found) {
      if (!s.edgeLeaf(true, pos.leaf, error)) return s.finish(false, error);
      pos.index = s.load(pos.leaf, error)->count();
    }
    found = s.stepBackward(pos, error);
  }
  return s.finish(found && s.deliver(pos, out, error), error);
}

bool CdxTag::next(CdxEntry& out, EngineError& error) {
  State& s = *state_;
  // With no cursor there is nothing to continue from: false with `error` untouched and no call to
  // finish.
  if (!s.positioned) return false;
  return s.finish(s.advance(out, error), error);
}

namespace {

// A node expected on the level being checked, with the pair its parent
// entry gives it.
struct Expected {
  uint32_t offset;
  std::string key;
  uint32_t recNo;
  // False only for the root, which has no parent pair to match.
  bool fromParent;
};

}  // namespace

// Checks the tree level by level, top down. Each level must be the chain of
// the children of the level above, in order, linked both ways and ending in
// -1; pairs ascend strictly along it; each parent pair is its child's last.
bool CdxTag::State::walkTree(EngineError& error, std::vector<uint32_t>* pages) {
  // Shared by all levels, so a page reached twice anywhere in the tree is caught, cycles included.
  std::unordered_set<uint32_t> seen;
  std::vector<Expected> level{{root, std::string(), 0, false}};
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    std::vector<Expected> below;
    bool levelIsLeaf = false;
    bool any = false;
    // The previous pair runs across the whole level, so order is checked across node boundaries as
    // well as within each node.
    std::string previousKey;
    uint32_t previousRecNo = 0;
    for (size_t i = 0; i < level.size(); ++i) {
      const uint32_t offset = level[i].offset;
      const std::string at = "node " + std::to_string(offset);
      if (!seen.insert(offset).second) return damaged(error, at + " is reached twice");
      CdxNode* node = load(offset, error);
      if (!node) return false;
      if (i == 0) levelIsLeaf = node->isLeaf();
      if (node->isLeaf() != levelIsLeaf) return damaged(error, at + ": leaves at different depths");
      if (node->isRoot() != (depth == 0)) return damaged(error, at + ": root mark wrong");
      int32_t wantLeft = i == 0 ? CdxNode::kNoSibling : link(level[i - 1].offset);
      int32_t wantRight = i + 1 == level.size() ? CdxNode::kNoSibling : link(level[i + 1].offset);
      if (node->left() != wantLeft || node->right() != wantRight)
        return damaged(error, at + ": sibling links wrong");
      // Only a root leaf may be empty, which is the empty tree; any other empty node is damage.
      if (node->count() == 0 && (depth > 0 || !node->isLeaf())) return damaged(error, at + " is empty");
      for (int j = 0; j < node->count(); ++j) {
        std::string_view key = node->key(j);
        if (any) {
          int order = comparePairs(previousKey, previousRecNo, key, node->recNo(j));
          if (order >= 0) return damaged(error, at + ": keys out of order");
          // Uniqueness is checked only on leaves; interior pairs are strictly ordered by the check
          // above.
          if (levelIsLeaf && definition.unique && previousKey == key)
            return damaged(error, at + ": repeated key in a unique tag");
        }
        any = true;
        previousKey.assign(key.data(), key.size());
        previousRecNo = node->recNo(j);
        if (!node->isLeaf()) below.push_back({node->child(j), previousKey, previousRecNo, true});
      }
      // node->count() is at least 1 here: empty non-root nodes were rejected above, and the root
      // has fromParent false.
      if (level[i].fromParent && comparePairs(level[i].key, level[i].recNo, node->key(node->count() - 1),
                                              node->recNo(node->count() - 1)) != 0) {
        return damaged(error, at + ": parent entry is not its last pair");
      }
      if (pages) pages->push_back(offset);
      // Trimming after each node bounds memory on a large tree; `node` is not used after this
      // call, since trim may evict it.
      if (!cache().trim(error)) return false;
    }
    // The leaf level has been checked, and nothing lies below it.
    if (levelIsLeaf) return true;
    level = std::move(below);
  }
  return damaged(error, "the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
}

bool CdxTag::verify(EngineError& error) {
  State& s = *state_;
  return s.finish(s.walkTree(error, nullptr), error);
}

}  // namespace engine
