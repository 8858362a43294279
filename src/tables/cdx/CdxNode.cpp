/*
 * Holds one index node as full-length keys plus record numbers, and children for interior nodes,
 * and converts it to and from its 512-byte page. For leaves, `storedBytes_` and `maxRecNo_` are
 * kept in step on every insert, erase, assign and move, so `usedBytes` and `fits` answer without
 * encoding. `recountLeaf` rebuilds both when a change cannot be tracked locally. `decode` checks
 * every count and width against the page before using it and rebuilds each key from the previous
 * key's prefix, the stored bytes and the pad. Encoding recomputes dup and trail from the keys
 * themselves.
 */
#include "tables/cdx/CdxNode.h"

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"

namespace engine {

namespace {

constexpr int kMinEntryBytes = 3;  // the width every known writer uses
// Eight bytes is the most a decoded entry may take, because it is gathered into one 64-bit value.
constexpr int kMaxEntryBytes = 8;
constexpr size_t kInteriorPairExtra = 8;  // record number and child, 4 bytes each

// Counts significant bits of a 64-bit value by shifting; zero gives 0.
int bitsFor(uint64_t value) {
  int bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// Both helpers guard bits >= 64, because shifting a 64-bit value by 64 is undefined and R may be
// as large as 64.
uint64_t lowBits(uint64_t value, int bits) {
  return bits >= 64 ? value : value & ((uint64_t{1} << bits) - 1);
}

uint64_t shiftDown(uint64_t value, int bits) { return bits >= 64 ? 0 : value >> bits; }

size_t commonPrefix(std::string_view a, std::string_view b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Unsigned byte comparison over the shorter length.
int compareBytes(std::string_view a, std::string_view b) {
  // Comparing over the shorter length lets a short prefix match any key that starts with it. An
  // empty view skips memcmp, since such a view may carry a null pointer.
  size_t n = std::min(a.size(), b.size());
  return n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
}

}  // namespace

CdxNode::CdxNode(uint16_t keyLength, char pad, bool leaf) : keyLength_(keyLength), pad_(pad), leaf_(leaf) {}

// Keys decide first, and record numbers break ties, so equal keys stay in record order.
int CdxNode::comparePair(int i, std::string_view k, uint32_t recNo) const {
  int c = compareBytes(key(i), k);
  if (c != 0) return c;
  uint32_t mine = recNos_[size_t(i)];
  return mine < recNo ? -1 : (mine > recNo ? 1 : 0);
}

// Binary search: entries before `lo` are below the pair, and entries from `hi` on are at or above
// it.
int CdxNode::lowerBound(std::string_view k, uint32_t recNo) const {
  int lo = 0;
  int hi = count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (comparePair(mid, k, recNo) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// With strict set, keys equal over the prefix are passed over, giving the end of the prefix range.
// For keys AB, AC, AC, AD and prefix AC, the non-strict result is 1 and the strict result is 3.
int CdxNode::prefixBound(std::string_view prefix, bool strict) const {
  int lo = 0;
  int hi = count();
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    int c = compareBytes(key(mid), prefix);
    if (c < 0 || (strict && c == 0)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Dup and trail both range up to keyLength, so both use its bit count; 12 gives 4.
int CdxNode::dupBits() const { return bitsFor(keyLength_); }

size_t CdxNode::trailing(int i) const {
  std::string_view k = key(i);
  size_t n = 0;
  while (n < k.size() && k[k.size() - 1 - n] == pad_) ++n;
  return n;
}

size_t CdxNode::storedLength(int i) const {
  size_t trail = trailing(i);
  // The shared prefix is capped so dup + trail never exceeds keyLength. For example, 4-byte key
  // "AB  " after "AB  " gives trail 2, prefix 4, dup 2 and stored 0.
  size_t dup = i == 0 ? 0 : std::min(commonPrefix(key(i - 1), key(i)), keyLength_ - trail);
  return keyLength_ - dup - trail;
}

// storedLength(i) for a key just decoded with the file's counts `dup` and
// `trail`: when a stored byte bounds the key on both sides, the file's
// counts are this writer's own and no byte needs comparing.
size_t CdxNode::decodedStoredLength(int i, size_t dup, size_t trail) const {
  // Its result feeds the stored-byte total in `decodeLeaf`.
  const size_t stored = keyLength_ - dup - trail;
  // With no stored bytes, nothing marks where dup ends or where trail begins, so the counts are
  // recomputed.
  if (stored == 0) return storedLength(i);
  const char* key = keys_.data() + size_t(i) * keyLength_;
  // If the last stored byte is not pad, this node's own rule would find the same trailing count.
  const bool trailExact = key[keyLength_ - trail - 1] != pad_;
  // If the first stored byte differs from the previous key at the same position, the common prefix
  // is exactly dup.
  const bool dupExact = i == 0 || key[dup] != (key - keyLength_)[dup];
  return trailExact && dupExact ? stored : storedLength(i);
}

void CdxNode::recountLeaf() {
  storedBytes_ = 0;
  maxRecNo_ = 0;
  for (int i = 0; i < count(); ++i) {
    storedBytes_ += storedLength(i);
    maxRecNo_ = std::max(maxRecNo_, recNos_[size_t(i)]);
  }
}

void CdxNode::insert(int i, std::string_view k, uint32_t recNo, uint32_t child) {
  // Entry i's stored length depends on its predecessor. Inserting before i gives the old entry i a
  // new neighbour, so its share is removed first and added back as i+1 below.
  if (leaf_ && i < count()) storedBytes_ -= storedLength(i);
  keys_.insert(size_t(i) * keyLength_, k.data(), keyLength_);
  recNos_.insert(recNos_.begin() + i, recNo);
  if (!leaf_) {
    children_.insert(children_.begin() + i, child);
    return;
  }
  storedBytes_ += storedLength(i);
  if (i + 1 < count()) storedBytes_ += storedLength(i + 1);
  // Inserting can only raise the largest record number, so no recount is needed.
  maxRecNo_ = std::max(maxRecNo_, recNo);
}

void CdxNode::erase(int i) {
  uint32_t recNo = recNos_[size_t(i)];
  if (leaf_) {
    // The removed entry's share goes, and so does its successor's, because that successor is about
    // to get a new predecessor.
    storedBytes_ -= storedLength(i);
    if (i + 1 < count()) storedBytes_ -= storedLength(i + 1);
  }
  keys_.erase(size_t(i) * keyLength_, keyLength_);
  recNos_.erase(recNos_.begin() + i);
  if (!leaf_) {
    children_.erase(children_.begin() + i);
    return;
  }
  // The entry that moved into index i is measured again against its new predecessor.
  if (i < count()) storedBytes_ += storedLength(i);
  // Only the maximum is tracked, not the next largest, so removing it forces a full pass.
  if (recNo == maxRecNo_) recountLeaf();
}

void CdxNode::assignPair(int i, std::string_view k, uint32_t recNo) {
  if (leaf_) {
    // Leaves go through erase and insert so that the stored-byte and maximum totals stay right;
    // interior nodes are edited in place.
    erase(i);
    insert(i, k, recNo);
    return;
  }
  keys_.replace(size_t(i) * keyLength_, keyLength_, k.data(), keyLength_);
  recNos_[size_t(i)] = recNo;
}

void CdxNode::moveTail(int from, CdxNode& other) {
  // Entries are copied before truncation, because `key(i)` reads from `keys_`.
  for (int i = from; i < count(); ++i) {
    other.keys_.append(key(i).data(), keyLength_);
    other.recNos_.push_back(recNos_[size_t(i)]);
    if (!leaf_) other.children_.push_back(children_[size_t(i)]);
  }
  keys_.resize(size_t(from) * keyLength_);
  recNos_.resize(size_t(from));
  if (!leaf_) children_.resize(size_t(from));
  if (leaf_) {
    // Both sides are recounted: the first moved entry loses its predecessor, and both maxima may
    // change.
    recountLeaf();
    other.recountLeaf();
  }
}

void CdxNode::clear() {
  keys_.clear();
  recNos_.clear();
  children_.clear();
  storedBytes_ = 0;
  maxRecNo_ = 0;
}

int CdxNode::entryBytes() const {
  // Same width rule as the leaf packer, so the two writers agree byte for byte.
  return std::max(kMinEntryBytes, (2 * dupBits() + bitsFor(maxRecNo_) + 7) / 8);
}

size_t CdxNode::usedBytes() const {
  // Interior entries are a fixed size: the full key plus 8 bytes.
  if (!leaf_) return size_t(count()) * (keyLength_ + kInteriorPairExtra);
  return size_t(count()) * size_t(entryBytes()) + storedBytes_;
}

bool CdxNode::fits(int entryLimit) const {
  // An entryLimit of 0 or less means no limit on the entry count.
  if (entryLimit > 0 && count() > entryLimit) return false;
  return usedBytes() <= capacity();
}

bool CdxNode::rangeFits(int from, int to, int entryLimit) const {
  if (entryLimit > 0 && to - from > entryLimit) return false;
  if (!leaf_) return size_t(to - from) * (keyLength_ + kInteriorPairExtra) <= kInteriorSpace;
  size_t stored = 0;
  uint32_t maxRecNo = 0;
  for (int i = from; i < to; ++i) {
    // The range's first entry is counted with dup 0, since it would be first in a node of its own.
    stored += i == from ? keyLength_ - trailing(i) : storedLength(i);
    maxRecNo = std::max(maxRecNo, recNos_[size_t(i)]);
  }
  // The width comes from the range's own largest record number, not from the whole node's.
  int width = std::max(kMinEntryBytes, (2 * dupBits() + bitsFor(maxRecNo) + 7) / 8);
  return size_t(to - from) * size_t(width) + stored <= kLeafSpace;
}

bool CdxNode::decode(const uint8_t* page, uint16_t keyLength, char pad, CdxNode& out, std::string& problem) {
  uint16_t attributes = getLe16(page + kAttributesOffset);
  // Values above 3 mean bits other than root and leaf are set.
  if (attributes > (kRootBit | kLeafBit)) {
    problem = "node attributes " + std::to_string(attributes) + " are not 0 to 3";
    return false;
  }
  // `out` is replaced with a fresh node of the page's kind, so nothing it held before survives.
  out = CdxNode(keyLength, pad, (attributes & kLeafBit) != 0);
  out.root_ = (attributes & kRootBit) != 0;
  out.left_ = static_cast<int32_t>(getLe32(page + kLeftOffset));
  out.right_ = static_cast<int32_t>(getLe32(page + kRightOffset));
  int count = getLe16(page + kCountOffset);
  return out.leaf_ ? decodeLeaf(page, count, out, problem) : decodeInterior(page, count, out, problem);
}

bool CdxNode::decodeInterior(const uint8_t* page, int count, CdxNode& out, std::string& problem) {
  size_t entrySize = out.keyLength_ + kInteriorPairExtra;
  // The total size is checked before any entry is read, so reads stay inside the page.
  if (size_t(count) * entrySize > kInteriorSpace) {
    problem = "interior node count " + std::to_string(count) + " does not fit the page";
    return false;
  }
  const uint8_t* entry = page + kInteriorEntriesOffset;
  for (int i = 0; i < count; ++i, entry += entrySize) {
    out.keys_.append(reinterpret_cast<const char*>(entry), out.keyLength_);
    out.recNos_.push_back(getBe32(entry + out.keyLength_));
    out.children_.push_back(getBe32(entry + out.keyLength_ + 4));
  }
  return true;
}

bool CdxNode::decodeLeaf(const uint8_t* page, int count, CdxNode& out, std::string& problem) {
  int recBits = page[kLeafRecBitsOffset];
  int dupBitsRead = page[kLeafDupBitsOffset];
  int trailBits = page[kLeafTrailBitsOffset];
  int width = page[kLeafEntryBytesOffset];
  // Widths 1..8 keep v within 64 bits, and the three fields together may not exceed the entry's
  // bits.
  if (width < 1 || width > kMaxEntryBytes || recBits + dupBitsRead + trailBits > 8 * width) {
    problem = "leaf entry widths R " + std::to_string(recBits) + " D " + std::to_string(dupBitsRead) + " T " +
              std::to_string(trailBits) + " N " + std::to_string(width) + " are inconsistent";
    return false;
  }
  // The whole entries area must lie inside the page before any entry is read.
  size_t entriesEnd = kLeafEntriesOffset + size_t(count) * size_t(width);
  if (entriesEnd > kPageSize) {
    problem = "leaf count " + std::to_string(count) + " does not fit the page";
    return false;
  }
  const size_t keyLength = out.keyLength_;
  out.keys_.resize(size_t(count) * keyLength);
  out.recNos_.resize(size_t(count));
  char* const keys = &out.keys_[0];
  const uint8_t* entry = page + kLeafEntriesOffset;
  size_t keyEnd = kPageSize;
  size_t storedTotal = 0;
  out.storedBytes_ = 0;
  out.maxRecNo_ = 0;
  for (int i = 0; i < count; ++i, entry += width) {
    uint64_t v = 0;
    // Bytes are gathered from the highest down, which assembles a little-endian integer.
    for (int b = width - 1; b >= 0; --b) v = (v << 8) | entry[b];
    uint64_t recNo = lowBits(v, recBits);
    uint64_t dup = lowBits(shiftDown(v, recBits), dupBitsRead);
    uint64_t trail = lowBits(shiftDown(v, recBits + dupBitsRead), trailBits);
    // R may exceed 32, so a record number can be wider than the node can store.
    if (recNo > UINT32_MAX) {
      problem = "leaf entry " + std::to_string(i) + ": record number too large";
      return false;
    }
    // The first entry has no previous key to copy from, so its dup must be 0.
    if (dup + trail > keyLength || (i == 0 && dup != 0)) {
      problem = "leaf entry " + std::to_string(i) + ": duplicate count " + std::to_string(dup) +
                " and trailing count " + std::to_string(trail) + " do not fit key length " +
                std::to_string(keyLength);
      return false;
    }
    size_t stored = keyLength - size_t(dup) - size_t(trail);
    // Stored key bytes growing down must never reach the entries area. Because of this,
    // `expectedFree` below cannot underflow.
    if (keyEnd < entriesEnd + stored) {
      problem = "leaf entry " + std::to_string(i) + ": key bytes overlap the entries";
      return false;
    }
    keyEnd -= stored;
    char* key = keys + size_t(i) * keyLength;
    // The key is built in place: the previous key's first `dup` bytes, the
    // stored bytes, then the pad.
    if (dup != 0) std::memcpy(key, key - keyLength, size_t(dup));
    if (stored != 0) std::memcpy(key + dup, page + keyEnd, stored);
    if (trail != 0) std::memset(key + dup + stored, out.pad_, size_t(trail));
    out.recNos_[size_t(i)] = static_cast<uint32_t>(recNo);
    out.maxRecNo_ = std::max(out.maxRecNo_, static_cast<uint32_t>(recNo));
    // The node's own size counts follow this writer's compression rule,
    // which another writer may not have used; the free count below is the
    // file's.
    out.storedBytes_ += out.decodedStoredLength(i, size_t(dup), size_t(trail));
    storedTotal += stored;
  }
  // The free count is checked against the file's own stored bytes, not the node's recomputed
  // total.
  size_t expectedFree = kLeafSpace - size_t(count) * size_t(width) - storedTotal;
  if (getLe16(page + kLeafFreeOffset) != expectedFree) {
    problem = "leaf free byte count " + std::to_string(getLe16(page + kLeafFreeOffset)) + " should be " +
              std::to_string(expectedFree);
    return false;
  }
  return true;
}

void CdxNode::encode(uint8_t* page) const {
  // The page is zeroed first, so the free area and unused header bytes are written as 0.
  std::memset(page, 0, kPageSize);
  putLe16(page + kAttributesOffset, static_cast<uint16_t>((root_ ? kRootBit : 0) | (leaf_ ? kLeafBit : 0)));
  putLe16(page + kCountOffset, static_cast<uint16_t>(count()));
  putLe32(page + kLeftOffset, static_cast<uint32_t>(left_));
  putLe32(page + kRightOffset, static_cast<uint32_t>(right_));
  if (leaf_) {
    encodeLeaf(page);
  } else {
    encodeInterior(page);
  }
}

void CdxNode::encodeInterior(uint8_t* page) const {
  uint8_t* entry = page + kInteriorEntriesOffset;
  for (int i = 0; i < count(); ++i, entry += keyLength_ + kInteriorPairExtra) {
    std::memcpy(entry, key(i).data(), keyLength_);
    // Record number and child are big-endian here, unlike the little-endian header.
    putBe32(entry + keyLength_, recNos_[size_t(i)]);
    putBe32(entry + keyLength_ + 4, children_[size_t(i)]);
  }
}

void CdxNode::encodeLeaf(uint8_t* page) const {
  const int width = entryBytes();
  const int dupBitCount = dupBits();
  // Record bits take every bit the dup and trail fields leave over.
  const int recBits = 8 * width - 2 * dupBitCount;
  putLe16(page + kLeafFreeOffset, static_cast<uint16_t>(kLeafSpace - usedBytes()));
  // The four-byte mask is capped at 32 bits.
  putLe32(page + kLeafRecMaskOffset, static_cast<uint32_t>(lowBits(~uint64_t{0}, std::min(recBits, 32))));
  page[kLeafDupMaskOffset] = static_cast<uint8_t>(lowBits(~uint64_t{0}, dupBitCount));
  page[kLeafTrailMaskOffset] = static_cast<uint8_t>(lowBits(~uint64_t{0}, dupBitCount));
  page[kLeafRecBitsOffset] = static_cast<uint8_t>(recBits);
  page[kLeafDupBitsOffset] = static_cast<uint8_t>(dupBitCount);
  page[kLeafTrailBitsOffset] = static_cast<uint8_t>(dupBitCount);
  page[kLeafEntryBytesOffset] = static_cast<uint8_t>(width);
  size_t keyEnd = kPageSize;
  for (int i = 0; i < count(); ++i) {
    size_t trail = trailing(i);
    // Same rule as `storedLength`, so `usedBytes` matches what is written.
    size_t dup = i == 0 ? 0 : std::min(commonPrefix(key(i - 1), key(i)), keyLength_ - trail);
    size_t stored = keyLength_ - dup - trail;
    keyEnd -= stored;
    std::memcpy(page + keyEnd, key(i).data() + dup, stored);
    uint64_t v = recNos_[size_t(i)] | uint64_t(dup) << recBits | uint64_t(trail) << (recBits + dupBitCount);
    for (int b = 0; b < width; ++b)
      page[kLeafEntriesOffset + size_t(i) * size_t(width) + size_t(b)] = uint8_t(v >> (8 * b));
  }
}

}  // namespace engine
