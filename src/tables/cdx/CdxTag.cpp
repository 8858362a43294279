// Changes to one tag's B-tree: insert with splits, remove with unlinking of
// emptied nodes, and the bulk rebuild.
#include <algorithm>

#include "tables/cdx/CdxIndexImpl.h"
#include "tables/cdx/CdxPairBuffer.h"

namespace engine {

namespace {

int32_t link(uint32_t offset) { return static_cast<int32_t>(offset); }

CdxEntry lastPair(const CdxNode& node) {
  int last = node.count() - 1;
  return CdxEntry{std::string(node.key(last)), node.recNo(last)};
}

}  // namespace

bool CdxTag::State::notAbove(std::vector<uint32_t>& above, uint32_t offset, EngineError& error) {
  for (uint32_t a : above) {
    if (a == offset) return damaged(error, "node at " + std::to_string(offset) + " is its own descendant");
  }
  above.push_back(offset);
  return true;
}

bool CdxTag::State::descend(const std::string& key, uint32_t recNo, std::vector<CdxPathStep>& path,
                            EngineError& error) {
  path.clear();
  uint32_t offset = root;
  scratchAbove.clear();
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    if (!notAbove(scratchAbove, offset, error)) return false;
    CdxNode* node = load(offset, error);
    if (!node) return false;
    if (node->isLeaf()) {
      path.push_back({offset, node, node->lowerBound(key, recNo)});
      return true;
    }
    if (node->count() == 0)
      return damaged(error, "interior node at " + std::to_string(offset) + " has no entries");
    // Pairs beyond the last one belong to the last child.
    int i = std::min(node->lowerBound(key, recNo), node->count() - 1);
    path.push_back({offset, node, i});
    offset = node->child(i);
  }
  return damaged(error, "the tree is deeper than " + std::to_string(kMaxDepth) + " levels");
}

bool CdxTag::State::contains(const std::string& key, EngineError& error, bool& found) {
  if (!descend(key, 0, scratchPath, error)) return false;
  const CdxPathStep& leaf = scratchPath.back();
  found = leaf.index < leaf.node->count() && leaf.node->key(leaf.index) == key;
  return true;
}

// Where to cut an overfull node: after all but the new last entry when keys
// arrive in order, else nearest the middle. A node that only the entry
// limit makes overfull (one from a file written without it) may be cut
// into halves above that limit.
int CdxTag::State::splitPoint(const CdxNode& node, bool appended) const {
  const int n = node.count();
  for (int limit : {index->entryLimit, 0}) {
    if (appended && node.rangeFits(0, n - 1, limit) && node.rangeFits(n - 1, n, limit)) return n - 1;
    for (int delta = 0; delta <= n / 2; ++delta) {
      for (int at : {n / 2 - delta, n / 2 + delta}) {
        if (at >= 1 && at < n && node.rangeFits(0, at, limit) && node.rangeFits(at, n, limit)) return at;
      }
    }
  }
  return -1;
}

// Moves the upper part of an overfull node into a new right sibling.
bool CdxTag::State::split(CdxPathStep& step, bool appended, uint32_t& newOffset, CdxNode*& newNode,
                          EngineError& error) {
  CdxNode& node = *step.node;
  CdxNode* right = nullptr;
  if (node.right() != CdxNode::kNoSibling) {
    right = load(static_cast<uint32_t>(node.right()), error);
    if (!right) return false;
    if (right->left() != link(step.offset)) {
      return damaged(error, "sibling links of nodes " + std::to_string(step.offset) + " and " +
                                std::to_string(node.right()) + " disagree");
    }
  }
  int at = splitPoint(node, appended);
  if (at < 1) return damaged(error, "node at " + std::to_string(step.offset) + " cannot be split");
  newNode = cache().newNode(newOffset, definition.keyLength, pad(), node.isLeaf(), error);
  if (!newNode) return false;
  node.moveTail(at, *newNode);
  newNode->setLeft(link(step.offset));
  newNode->setRight(node.right());
  if (right) {
    right->setLeft(link(newOffset));
    cache().markDirty(static_cast<uint32_t>(node.right()));
  }
  node.setRight(link(newOffset));
  cache().markDirty(step.offset);
  return true;
}

// A root that split gets a new root above its two halves.
bool CdxTag::State::growRoot(CdxPathStep& oldRoot, uint32_t newOffset, CdxNode* newNode, EngineError& error) {
  uint32_t rootOffset = 0;
  CdxNode* top = cache().newNode(rootOffset, definition.keyLength, pad(), false, error);
  if (!top) return false;
  top->setRoot(true);
  oldRoot.node->setRoot(false);
  newNode->setRoot(false);
  CdxEntry left = lastPair(*oldRoot.node);
  CdxEntry right = lastPair(*newNode);
  top->insert(0, left.key, left.recNo, oldRoot.offset);
  top->insert(1, right.key, right.recNo, newOffset);
  setRoot(rootOffset);
  return true;
}

// After a leaf took a pair: split what overflows, bottom up, and keep each
// parent entry equal to the last pair of its child.
bool CdxTag::State::repairAfterInsert(std::vector<CdxPathStep>& path, bool appended, EngineError& error) {
  for (int d = static_cast<int>(path.size()) - 1; d >= 0; --d) {
    CdxPathStep& step = path[size_t(d)];
    uint32_t newOffset = 0;
    CdxNode* newNode = nullptr;
    bool rightmost = step.node->right() == CdxNode::kNoSibling;
    if (!step.node->fits(index->entryLimit) &&
        !split(step, appended && rightmost, newOffset, newNode, error)) {
      return false;
    }
    if (d == 0) return !newNode || growRoot(step, newOffset, newNode, error);
    CdxPathStep& parent = path[size_t(d) - 1];
    bool changed = false;
    CdxEntry last = lastPair(*step.node);
    if (parent.node->comparePair(parent.index, last.key, last.recNo) != 0) {
      parent.node->assignPair(parent.index, last.key, last.recNo);
      changed = true;
    }
    appended = false;
    if (newNode) {
      CdxEntry upper = lastPair(*newNode);
      parent.node->insert(parent.index + 1, upper.key, upper.recNo, newOffset);
      appended = parent.index + 1 == parent.node->count() - 1;
      changed = true;
    }
    if (!changed) return true;
    cache().markDirty(parent.offset);
  }
  return true;
}

bool CdxTag::insert(const std::string& key, uint32_t recNo, EngineError& error) {
  State& s = *state_;
  std::string k = s.normalKey(key);
  if (s.definition.unique) {
    bool found = false;
    if (!s.contains(k, error, found)) return s.finish(false, error);
    if (found) return s.finish(true, error);
  }
  std::vector<CdxPathStep>& path = s.scratchPath;
  if (!s.descend(k, recNo, path, error)) return s.finish(false, error);
  CdxPathStep& leaf = path.back();
  if (leaf.index < leaf.node->count() && leaf.node->comparePair(leaf.index, k, recNo) == 0)
    return s.finish(true, error);
  leaf.node->insert(leaf.index, k, recNo);
  s.cache().markDirty(leaf.offset);
  ++s.changes;
  bool appended = leaf.index == leaf.node->count() - 1;
  return s.finish(s.repairAfterInsert(path, appended, error), error);
}

// Takes a node out of its level's chain.
bool CdxTag::State::unlink(uint32_t offset, CdxNode& node, EngineError& error) {
  CdxNode* left = nullptr;
  CdxNode* right = nullptr;
  if (node.left() != CdxNode::kNoSibling && !(left = load(static_cast<uint32_t>(node.left()), error)))
    return false;
  if (node.right() != CdxNode::kNoSibling && !(right = load(static_cast<uint32_t>(node.right()), error)))
    return false;
  if ((left && left->right() != link(offset)) || (right && right->left() != link(offset))) {
    return damaged(error, "sibling links around node " + std::to_string(offset) + " disagree");
  }
  if (left) {
    left->setRight(node.right());
    cache().markDirty(static_cast<uint32_t>(node.left()));
  }
  if (right) {
    right->setLeft(node.left());
    cache().markDirty(static_cast<uint32_t>(node.right()));
  }
  return true;
}

// An interior root with one child hands the root over to that child; one
// with none becomes an empty root leaf.
bool CdxTag::State::shrinkRoot(EngineError& error) {
  for (int guard = 0; guard < kMaxDepth; ++guard) {
    CdxNode* top = load(root, error);
    if (!top) return false;
    if (top->isLeaf() || top->count() > 1) return true;
    if (top->count() == 0) {
      *top = CdxNode(definition.keyLength, pad(), true);
      top->setRoot(true);
      cache().markDirty(root);
      return true;
    }
    uint32_t childOffset = top->child(0);
    CdxNode* child = load(childOffset, error);
    if (!child) return false;
    child->setRoot(true);
    child->setLeft(CdxNode::kNoSibling);
    child->setRight(CdxNode::kNoSibling);
    cache().markDirty(childOffset);
    cache().release(root);
    setRoot(childOffset);
  }
  return true;
}

// After a leaf lost a pair: emptied nodes leave the tree, and each parent
// entry keeps the last pair of its child.
bool CdxTag::State::repairAfterRemove(std::vector<CdxPathStep>& path, EngineError& error) {
  for (size_t d = path.size() - 1; d > 0; --d) {
    CdxPathStep& step = path[d];
    CdxPathStep& parent = path[d - 1];
    if (step.node->count() == 0) {
      if (!unlink(step.offset, *step.node, error)) return false;
      cache().release(step.offset);
      parent.node->erase(parent.index);
      cache().markDirty(parent.offset);
      continue;
    }
    CdxEntry last = lastPair(*step.node);
    if (parent.node->comparePair(parent.index, last.key, last.recNo) == 0) return true;
    parent.node->assignPair(parent.index, last.key, last.recNo);
    cache().markDirty(parent.offset);
  }
  return shrinkRoot(error);
}

bool CdxTag::remove(const std::string& key, uint32_t recNo, EngineError& error) {
  State& s = *state_;
  std::string k = s.normalKey(key);
  std::vector<CdxPathStep>& path = s.scratchPath;
  if (!s.descend(k, recNo, path, error)) return s.finish(false, error);
  CdxPathStep& leaf = path.back();
  if (leaf.index >= leaf.node->count() || leaf.node->comparePair(leaf.index, k, recNo) != 0) {
    return s.finish(true, error);
  }
  leaf.node->erase(leaf.index);
  s.cache().markDirty(leaf.offset);
  ++s.changes;
  return s.finish(s.repairAfterRemove(path, error), error);
}

// Gives the pages of the current tree back for reuse, when the tree is
// sound; a damaged tree's pages are left unused rather than risk freeing a
// page that another tag still holds.
void CdxTag::State::releaseTree() {
  std::vector<uint32_t> pages;
  EngineError ignored;
  if (!walkTree(ignored, &pages)) return;
  for (uint32_t page : pages) cache().release(page);
}

bool CdxTag::rebuild(std::vector<CdxEntry> pairs, EngineError& error) {
  CdxPairBuffer buffer(state_->definition.keyLength, state_->pad());
  for (const CdxEntry& pair : pairs) buffer.add(pair.key, pair.recNo);
  pairs.clear();
  buffer.sort(state_->definition.unique);
  return buildSorted(buffer, error);
}

}  // namespace engine
