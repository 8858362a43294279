#pragma once
// CdxLeafPacker: fills the leaves of a compact compound index one after
// another from pairs that come in tag order (the bulk build), and encodes
// each straight into its page. A pair's duplicate and trailing counts are
// worked out once, against the pair before it in the same leaf, and the
// leaf's size is kept as pairs are added, so a pair costs a few comparisons
// rather than a node insert, a size check and a second pass to encode.
//
// The page is byte for byte the one CdxNode::encode writes for the same
// entries (leaf layout in CdxNode.h): the same counts (trail = trailing pad
// bytes, dup = common prefix with the previous key, at most keyLength -
// trail, 0 for the first), the same entry width (the smallest of 3 bytes or
// more whose record bits hold the leaf's largest record number), masks and
// free count.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class CdxLeafPacker {
 public:
  // Leaves of keys of `keyLength` bytes (1..CdxNode::kMaxKeyLength) whose
  // trailing compression removes `pad` bytes, at most `entryLimit` entries
  // a leaf (0: as many as fit).
  CdxLeafPacker(uint16_t keyLength, char pad, int entryLimit);

  // Adds the pair (key: keyLength bytes, which must stay in place until the
  // leaf is encoded or cleared) when it fits in the leaf beside the pairs
  // already taken; a first pair always fits. False, taking nothing, when it
  // does not: the leaf is full.
  bool add(const char* key, uint32_t recNo);

  int count() const { return static_cast<int>(entries_.size()); }
  const char* lastKey() const { return entries_.back().key; }
  uint32_t lastRecNo() const { return entries_.back().recNo; }

  // Writes the leaf into `page` (CdxNode::kPageSize bytes, all written).
  void encode(uint8_t* page, bool root, int32_t left, int32_t right) const;
  // Empties the leaf for the next one.
  void clear();

 private:
  struct Entry {
    const char* key;
    uint32_t recNo;
    uint16_t dup;
    uint16_t trail;
  };
  // Bytes of each entry for a leaf whose largest record number is `maxRecNo`.
  int entryBytes(uint32_t maxRecNo) const;

  uint16_t keyLength_;
  char pad_;
  int entryLimit_;
  int countBits_;  // bits of the duplicate and of the trailing count
  std::vector<Entry> entries_;
  size_t storedBytes_ = 0;  // key bytes the leaf stores
  uint32_t maxRecNo_ = 0;
};

}  // namespace engine
