#include "tables/cdx/CdxPairBuffer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/ByteOrder.h"

namespace engine {

namespace {

constexpr size_t kRecNoBytes = 4;
constexpr size_t kDigitValues = 256;
// Room for this many pairs is taken at once as the buffer grows (a
// catalogue gathers one pair a file): fewer moves of the whole buffer.
constexpr size_t kFirstRoomPairs = 16384;

// One pass of the radix sort: every pair of `from` to its slot in `to` by
// its byte at `position`, `slots` holding each value's next slot. Pairs of
// a width known here are moved as one fixed-size block, which the compiler
// turns into a few register moves instead of a call for each pair.
template <size_t kStride>
void scatter(const uint8_t* from, const uint8_t* end, uint8_t* to, size_t position, size_t* slots) {
  for (const uint8_t* pair = from; pair != end; pair += kStride)
    std::memcpy(to + slots[pair[position]]++ * kStride, pair, kStride);
}

void scatter(const uint8_t* from, const uint8_t* end, uint8_t* to, size_t stride, size_t position,
             size_t* slots) {
  switch (stride) {
    case 8:
      return scatter<8>(from, end, to, position, slots);
    case 12:
      return scatter<12>(from, end, to, position, slots);
    case 16:
      return scatter<16>(from, end, to, position, slots);  // a catalogue's FILENAME
    case 24:
      return scatter<24>(from, end, to, position, slots);
    default:
      for (const uint8_t* pair = from; pair != end; pair += stride)
        std::memcpy(to + slots[pair[position]]++ * stride, pair, stride);
  }
}

// Whether the `length` bytes at `a` and at `b` are the same: eight bytes at a
// time, the last eight ending with the last byte (they may take again bytes
// already compared). A sort asks this of every pair and the one before it.
bool sameBytes(const uint8_t* a, const uint8_t* b, size_t length) {
  if (length < sizeof(uint64_t)) return std::memcmp(a, b, length) == 0;
  const auto wordAt = [](const uint8_t* bytes, size_t at) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    return word;
  };
  for (size_t at = 0; at + sizeof(uint64_t) < length; at += sizeof(uint64_t)) {
    if (wordAt(a, at) != wordAt(b, at)) return false;
  }
  return wordAt(a, length - sizeof(uint64_t)) == wordAt(b, length - sizeof(uint64_t));
}

}  // namespace

CdxPairBuffer::CdxPairBuffer(uint16_t keyLength, char pad)
    : keyLength_(keyLength), pad_(pad), stride_(size_t(keyLength) + kRecNoBytes) {}

CdxPairBuffer::CdxPairBuffer(CdxPairBuffer&& other) noexcept
    : keyLength_(other.keyLength_),
      pad_(other.pad_),
      stride_(other.stride_),
      bytes_(std::move(other.bytes_)),
      used_(other.used_),
      capacity_(other.capacity_),
      recNosAscending_(other.recNosAscending_),
      lastRecNo_(other.lastRecNo_) {
  other.used_ = other.capacity_ = 0;
}

CdxPairBuffer& CdxPairBuffer::operator=(CdxPairBuffer&& other) noexcept {
  if (this == &other) return *this;
  keyLength_ = other.keyLength_;
  pad_ = other.pad_;
  stride_ = other.stride_;
  bytes_ = std::move(other.bytes_);
  used_ = other.used_;
  capacity_ = other.capacity_;
  recNosAscending_ = other.recNosAscending_;
  lastRecNo_ = other.lastRecNo_;
  other.used_ = other.capacity_ = 0;
  return *this;
}

CdxPairBuffer::Block CdxPairBuffer::allocate(size_t bytes) {
  Block block(static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes, 1))));
  if (!block) throw std::bad_alloc();
  return block;
}

void CdxPairBuffer::reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  // realloc keeps the block as it is when it cannot grow it.
  void* grown = std::realloc(bytes_.get(), bytes);
  if (!grown) throw std::bad_alloc();
  (void)bytes_.release();
  bytes_.reset(static_cast<uint8_t*>(grown));
  capacity_ = bytes;
}

void CdxPairBuffer::add(std::string_view key, uint32_t recNo) {
  const size_t at = used_;
  if (capacity_ < at + stride_) reserve(std::max(2 * capacity_, kFirstRoomPairs * stride_));
  used_ = at + stride_;
  uint8_t* pair = bytes_.get() + at;
  const size_t copied = std::min(key.size(), size_t(keyLength_));
  std::memcpy(pair, key.data(), copied);
  if (copied < keyLength_) std::memset(pair + copied, static_cast<unsigned char>(pad_), keyLength_ - copied);
  putBe32(pair + keyLength_, recNo);
  if (at != 0 && recNo <= lastRecNo_) recNosAscending_ = false;
  lastRecNo_ = recNo;
}

void CdxPairBuffer::clear() {
  used_ = 0;
  recNosAscending_ = true;
  lastRecNo_ = 0;
}

uint32_t CdxPairBuffer::recNo(size_t i) const {
  const uint8_t* p = bytes_.get() + i * stride_ + keyLength_;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

void CdxPairBuffer::sort(bool unique) {
  // Appended pairs are already in record order, and the radix sort is
  // stable: the record-number bytes need no pass then.
  radixSort(0, recNosAscending_ ? keyLength_ : stride_);
  recNosAscending_ = true;
  keepFirstOfEachRun(unique ? keyLength_ : stride_);
}

// Least significant position first, each pass a stable counting sort on one
// byte. The counts of every position come from one read of the buffer (a
// position's counts do not change as pairs move).
void CdxPairBuffer::radixSort(size_t firstPosition, size_t endPosition) {
  const size_t n = size();
  if (n < 2) return;
  std::vector<std::array<size_t, kDigitValues>> counts(endPosition - firstPosition);
  for (auto& c : counts) c.fill(0);
  const uint8_t* const end = bytes_.get() + used_;
  for (const uint8_t* pair = bytes_.get(); pair != end; pair += stride_) {
    for (size_t p = firstPosition; p < endPosition; ++p) ++counts[p - firstPosition][pair[p]];
  }
  // Taken only when a pass is needed; every byte of it is written by the
  // pass before it is read.
  Block scratch;
  for (size_t p = endPosition; p-- > firstPosition;) {
    std::array<size_t, kDigitValues>& count = counts[p - firstPosition];
    if (std::any_of(count.begin(), count.end(), [n](size_t c) { return c == n; })) continue;
    size_t start = 0;
    for (size_t& c : count) {  // counts become each value's first slot
      const size_t here = c;
      c = start;
      start += here;
    }
    if (!scratch) scratch = allocate(capacity_);
    scatter(bytes_.get(), bytes_.get() + used_, scratch.get(), stride_, p, count.data());
    bytes_.swap(scratch);
  }
}

// Drops each pair whose first `length` bytes equal those of the pair before.
void CdxPairBuffer::keepFirstOfEachRun(size_t length) {
  size_t kept = 0;
  for (size_t i = 0; i < size(); ++i) {
    if (kept != 0 && sameBytes(bytes_.get() + (kept - 1) * stride_, bytes_.get() + i * stride_, length))
      continue;
    if (kept != i) std::memcpy(bytes_.get() + kept * stride_, bytes_.get() + i * stride_, stride_);
    ++kept;
  }
  used_ = kept * stride_;
}

}  // namespace engine
