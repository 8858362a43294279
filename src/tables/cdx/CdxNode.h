#pragma once
// CdxNode: one 512-byte node of a compact compound index, decoded into plain
// (key, record number[, child]) entries and encoded back. Pure: no file access.
// All integers are little-endian except where marked BE.
//
// Node header (every node):
//   OFFSET SIZE CONTENT
//   0      2    attributes: bit 0 root, bit 1 leaf (0..3)
//   2      2    number of entries
//   4      4    left sibling offset, -1 for none
//   8      4    right sibling offset, -1 for none
//
// Interior node: from 12, `count` entries of keyLength + 8 bytes:
//   key (keyLength bytes, full), record number (4, BE), child offset (4, BE).
//   Each entry holds the largest (key, record number) pair of its child.
//   At most 500 / (keyLength + 8) entries.
//
// Leaf node:
//   12     2    free bytes: 488 - count*N - stored key bytes
//   14     4    record-number mask 2^R - 1
//   18     1    duplicate-count mask 2^D - 1
//   19     1    trailing-count mask 2^T - 1
//   20..23      R, D, T (bits), N (bytes per entry); R + D + T <= 8N
//   24     count*N  entries; entry i is an N-byte LE integer v:
//                   recNo = low R bits, dup = next D bits, trail = next T bits
//   ...           free
//   ..511         key bytes growing down from the page end: entry 0's
//                 (keyLength - dup - trail) bytes end at 512, entry 1's just
//                 below them, and so on.
//   key_i = first dup_i bytes of key_(i-1) + stored bytes + trail_i pad bytes
//   (pad 0x20 for character keys, 0x00 for numeric and date keys).
//
// Example (keyLength 12, N 3, R 16, D 4, T 4): entry bytes 03 00 07 give
// v = 0x070003: record 3, dup 7, trail 0, 5 stored bytes "2.DAT" which
// follow "DATA000" taken from the previous key "DATA0001.DAT".
//
// The writer sets trail = number of trailing pad bytes of the key and
// dup = min(common prefix with the previous key, keyLength - trail), 0 for the
// first entry; D = T = bits needed for keyLength; N = the smallest width >= 3
// whose R holds the node's largest record number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CdxNode {
 public:
  static constexpr size_t kPageSize = 512;
  static constexpr size_t kAttributesOffset = 0;
  static constexpr size_t kCountOffset = 2;
  static constexpr size_t kLeftOffset = 4;
  static constexpr size_t kRightOffset = 8;
  static constexpr size_t kInteriorEntriesOffset = 12;
  static constexpr size_t kLeafFreeOffset = 12;
  static constexpr size_t kLeafRecMaskOffset = 14;
  static constexpr size_t kLeafDupMaskOffset = 18;
  static constexpr size_t kLeafTrailMaskOffset = 19;
  static constexpr size_t kLeafRecBitsOffset = 20;
  static constexpr size_t kLeafDupBitsOffset = 21;
  static constexpr size_t kLeafTrailBitsOffset = 22;
  static constexpr size_t kLeafEntryBytesOffset = 23;
  static constexpr size_t kLeafEntriesOffset = 24;
  static constexpr size_t kLeafSpace = kPageSize - kLeafEntriesOffset;          // 488
  static constexpr size_t kInteriorSpace = kPageSize - kInteriorEntriesOffset;  // 500
  static constexpr uint16_t kRootBit = 1;
  static constexpr uint16_t kLeafBit = 2;
  static constexpr int32_t kNoSibling = -1;
  static constexpr uint16_t kMaxKeyLength = 240;

  // An empty node for keys of `keyLength` bytes (1..kMaxKeyLength) whose
  // trailing compression removes `pad` bytes.
  CdxNode(uint16_t keyLength, char pad, bool leaf);

  bool isLeaf() const { return leaf_; }
  bool isRoot() const { return root_; }
  void setRoot(bool root) { root_ = root; }
  int32_t left() const { return left_; }
  int32_t right() const { return right_; }
  void setLeft(int32_t offset) { left_ = offset; }
  void setRight(int32_t offset) { right_ = offset; }
  uint16_t keyLength() const { return keyLength_; }
  char pad() const { return pad_; }

  int count() const { return static_cast<int>(recNos_.size()); }
  std::string_view key(int i) const {
    return std::string_view(keys_).substr(size_t(i) * keyLength_, keyLength_);
  }
  uint32_t recNo(int i) const { return recNos_[size_t(i)]; }
  // Interior nodes only.
  uint32_t child(int i) const { return children_[size_t(i)]; }

  // Compares (key(i), recNo(i)) with (key, recNo): <0, 0, >0. `key` has
  // keyLength bytes.
  int comparePair(int i, std::string_view key, uint32_t recNo) const;
  // First index whose pair is >= (key, recNo), count() when none.
  int lowerBound(std::string_view key, uint32_t recNo) const;
  // First index whose key, compared over prefix.size() bytes, is >= prefix
  // (or > prefix when `strict`); count() when none.
  int prefixBound(std::string_view prefix, bool strict) const;

  // Inserts an entry before index i (0..count()). `key` has keyLength bytes;
  // `child` is ignored for a leaf.
  void insert(int i, std::string_view key, uint32_t recNo, uint32_t child = 0);
  void erase(int i);
  // Replaces the pair of entry i, keeping its child.
  void assignPair(int i, std::string_view key, uint32_t recNo);
  // Moves entries [from, count()) to the end of `other`, a node of the same
  // kind and key length.
  void moveTail(int from, CdxNode& other);
  void clear();

  // Bytes the entries take in the encoded node, and the room there is:
  // leaf count*N + stored key bytes of 488; interior count*(keyLength+8) of 500.
  size_t usedBytes() const;
  size_t capacity() const { return leaf_ ? kLeafSpace : kInteriorSpace; }
  // True when the node encodes into one page and holds at most `entryLimit`
  // entries (0: no limit; a small limit makes small trees split early).
  bool fits(int entryLimit) const;
  // True when entries [from, to) alone would fit one node (as `fits`).
  bool rangeFits(int from, int to, int entryLimit) const;
  // Leaf entry width N for the current record numbers.
  int entryBytes() const;

  // Decodes `page` (kPageSize bytes). Every count, width and length is
  // checked against the page; on failure returns false with `problem`
  // saying what was wrong. Sibling offsets are returned unchecked.
  static bool decode(const uint8_t* page, uint16_t keyLength, char pad, CdxNode& out, std::string& problem);
  // Encodes into `page` (kPageSize bytes, fully written). Requires
  // usedBytes() <= capacity().
  void encode(uint8_t* page) const;

 private:
  int dupBits() const;
  size_t trailing(int i) const;
  size_t storedLength(int i) const;
  size_t decodedStoredLength(int i, size_t dup, size_t trail) const;
  void recountLeaf();
  static bool decodeLeaf(const uint8_t* page, int count, CdxNode& out, std::string& problem);
  static bool decodeInterior(const uint8_t* page, int count, CdxNode& out, std::string& problem);
  void encodeLeaf(uint8_t* page) const;
  void encodeInterior(uint8_t* page) const;

  uint16_t keyLength_;
  char pad_;
  bool leaf_;
  bool root_ = false;
  int32_t left_ = kNoSibling;
  int32_t right_ = kNoSibling;
  std::string keys_;  // count * keyLength bytes
  std::vector<uint32_t> recNos_;
  std::vector<uint32_t> children_;  // interior only
  size_t storedBytes_ = 0;          // leaf: sum of stored key lengths
  uint32_t maxRecNo_ = 0;           // leaf: largest record number
};

}  // namespace engine
