/*
 * Packs pairs that arrive in tag order into one compact-index leaf at a time. `add` works out each
 * key's trailing pad count and the prefix it shares with the previous entry. It keeps running
 * totals of stored key bytes and the largest record number, and it refuses a pair that would break
 * the entry limit or overflow the 488-byte leaf space. `encode` writes the header, masks, bit
 * widths and packed entries from those totals, with key bytes growing down from the page end.
 * `clear` resets the totals for the next leaf. Keys are held only as pointers, so their bytes must
 * outlive `encode`.
 */
#include "tables/cdx/CdxLeafPacker.h"

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"
#include "tables/cdx/CdxNode.h"

namespace engine {

namespace {

constexpr int kMinEntryBytes = 3;

// Counts significant bits (12 gives 4); zero is handled apart because __builtin_clz is undefined
// for it.
int bitsFor(uint32_t value) { return value == 0 ? 0 : 32 - __builtin_clz(value); }

// The bits >= 32 guard exists because shifting a 32-bit value by 32 is undefined.
uint32_t lowMask(int bits) { return bits >= 32 ? UINT32_MAX : (uint32_t{1} << bits) - 1; }

// How many bytes `a` and `b` share at their start, at most `most`. Keys in
// tag order share long starts (a catalogue's names: some ten bytes of
// twelve), so they are compared eight bytes at a time where the byte order
// lets the first differing byte be told from the lowest differing bit.
size_t sharedStart(const char* a, const char* b, size_t most) {
  size_t at = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  // XOR sets bits only where the words differ, and on little-endian the lowest set bit lies in the
  // first differing byte. If bytes 0..2 match and byte 3 differs, ctz is between 24 and 31, and
  // dividing by 8 gives 3.
  for (; at + sizeof(uint64_t) <= most; at += sizeof(uint64_t)) {
    uint64_t wordA, wordB;
    std::memcpy(&wordA, a + at, sizeof wordA);
    std::memcpy(&wordB, b + at, sizeof wordB);
    if (wordA != wordB) return at + static_cast<size_t>(__builtin_ctzll(wordA ^ wordB)) / 8;
  }
#endif
  while (at < most && a[at] == b[at]) ++at;
  // Bytes past the last whole word, or every byte on other byte orders, are compared one at a
  // time.
  return at;
}

}  // namespace

// The count width comes from the key length because dup and trail can each reach keyLength; 12
// gives 4 bits.
CdxLeafPacker::CdxLeafPacker(uint16_t keyLength, char pad, int entryLimit)
    : keyLength_(keyLength), pad_(pad), entryLimit_(entryLimit), countBits_(bitsFor(keyLength)) {
  // A leaf holds at most this many entries of the narrowest width.
  entries_.reserve(CdxNode::kLeafSpace / kMinEntryBytes);
}

// Example: keyLength 12 gives 4+4 count bits, and record 70000 needs 17 bits, so (8+17+7)/8 = 4
// bytes.
int CdxLeafPacker::entryBytes(uint32_t maxRecNo) const {
  return std::max(kMinEntryBytes, (2 * countBits_ + bitsFor(maxRecNo) + 7) / 8);
}

bool CdxLeafPacker::add(const char* key, uint32_t recNo) {
  size_t trail = 0;
  while (trail < keyLength_ && key[keyLength_ - 1 - trail] == pad_) ++trail;
  // The first entry of a leaf has no predecessor, so its dup is 0.
  const size_t dup = entries_.empty() ? 0 : sharedStart(entries_.back().key, key, keyLength_ - trail);
  const size_t stored = keyLength_ - dup - trail;
  // The check uses the new largest record number, because a wider record field widens every entry
  // in the leaf, not only this one.
  const uint32_t maxRecNo = std::max(maxRecNo_, recNo);
  const size_t count = entries_.size() + 1;
  // A first pair is taken without checks, so every leaf holds at least one entry.
  if (!entries_.empty()) {
    if (entryLimit_ > 0 && count > static_cast<size_t>(entryLimit_)) return false;
    // Leaf size is count × width plus the stored bytes so far plus this key's stored bytes, and it
    // must not exceed 488.
    if (count * static_cast<size_t>(entryBytes(maxRecNo)) + storedBytes_ + stored > CdxNode::kLeafSpace)
      return false;
  }
  // State changes only after both checks pass, so a refused pair leaves the leaf exactly as it
  // was.
  entries_.push_back({key, recNo, static_cast<uint16_t>(dup), static_cast<uint16_t>(trail)});
  storedBytes_ += stored;
  maxRecNo_ = maxRecNo;
  return true;
}

void CdxLeafPacker::clear() {
  entries_.clear();
  storedBytes_ = 0;
  maxRecNo_ = 0;
}

void CdxLeafPacker::encode(uint8_t* page, bool root, int32_t left, int32_t right) const {
  const int width = entryBytes(maxRecNo_);
  // Record bits take every bit left over in the entry, so R + D + T is exactly 8N.
  const int recBits = 8 * width - 2 * countBits_;
  std::memset(page, 0, CdxNode::kPageSize);
  putLe16(page + CdxNode::kAttributesOffset,
          static_cast<uint16_t>((root ? CdxNode::kRootBit : 0) | CdxNode::kLeafBit));
  putLe16(page + CdxNode::kCountOffset, static_cast<uint16_t>(entries_.size()));
  putLe32(page + CdxNode::kLeftOffset, static_cast<uint32_t>(left));
  putLe32(page + CdxNode::kRightOffset, static_cast<uint32_t>(right));
  const size_t used = entries_.size() * static_cast<size_t>(width) + storedBytes_;
  putLe16(page + CdxNode::kLeafFreeOffset, static_cast<uint16_t>(CdxNode::kLeafSpace - used));
  // The mask field is four bytes, so it is capped at 32 bits even when an 8-byte entry leaves more
  // record bits.
  putLe32(page + CdxNode::kLeafRecMaskOffset, lowMask(std::min(recBits, 32)));
  page[CdxNode::kLeafDupMaskOffset] = static_cast<uint8_t>(lowMask(countBits_));
  page[CdxNode::kLeafTrailMaskOffset] = static_cast<uint8_t>(lowMask(countBits_));
  page[CdxNode::kLeafRecBitsOffset] = static_cast<uint8_t>(recBits);
  page[CdxNode::kLeafDupBitsOffset] = static_cast<uint8_t>(countBits_);
  page[CdxNode::kLeafTrailBitsOffset] = static_cast<uint8_t>(countBits_);
  page[CdxNode::kLeafEntryBytesOffset] = static_cast<uint8_t>(width);
  uint8_t* out = page + CdxNode::kLeafEntriesOffset;
  // Key bytes are written downward: entry 0's end at 512, and each later entry's sit just below
  // the previous.
  size_t keyEnd = CdxNode::kPageSize;
  for (const Entry& e : entries_) {
    const size_t stored = keyLength_ - e.dup - e.trail;
    keyEnd -= stored;
    std::memcpy(page + keyEnd, e.key + e.dup, stored);
    // Record number in the low bits, then dup, then trail, matching the layout the decoder reads.
    const uint64_t v = e.recNo | uint64_t{e.dup} << recBits | uint64_t{e.trail} << (recBits + countBits_);
    for (int b = 0; b < width; ++b) *out++ = static_cast<uint8_t>(v >> (8 * b));
  }
}

}  // namespace engine
