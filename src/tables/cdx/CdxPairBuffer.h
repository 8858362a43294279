#pragma once
// CdxPairBuffer: the (key, record number) pairs of one tag gathered in one
// flat buffer, sorted into tag order for a bulk build (CdxTag::buildSorted).
//
// Each pair takes keyLength + 4 bytes:
//   OFFSET     SIZE       CONTENT
//   0          keyLength  the key in its stored form, cut or padded with the
//                         tag's pad byte to keyLength
//   keyLength  4          record number, BE
//
// Example (keyLength 12, pad blank): "README.TXT" of record 258 is
//   52 45 41 44 4D 45 2E 54 58 54 20 20 | 00 00 01 02
//
// Because the record number follows the key big-endian, the bytes of two
// pairs compare (unsigned, left to right) exactly as the tag orders the
// pairs: by key, then by record number. A least-significant-digit radix sort
// over those bytes therefore sorts in time linear in the number of pairs,
// with no per-pair allocation; a position where every pair has the same byte
// costs no pass.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class CdxPairBuffer {
 public:
  // Pairs of keys of `keyLength` bytes (1..CdxNode::kMaxKeyLength) padded with `pad`.
  CdxPairBuffer(uint16_t keyLength, char pad);

  uint16_t keyLength() const { return keyLength_; }
  size_t size() const { return bytes_.size() / stride_; }
  bool empty() const { return bytes_.empty(); }

  // Adds a pair; a key of another length is cut or padded.
  void add(std::string_view key, uint32_t recNo);
  void clear();
  // Sorts the pairs into tag order (key bytes unsigned, then record number)
  // and drops repeated pairs. With `unique`, only the pair of the lowest
  // record number of each key stays, as a unique tag keeps the first record
  // of each key.
  void sort(bool unique);

  std::string_view key(size_t i) const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()) + i * stride_, keyLength_);
  }
  uint32_t recNo(size_t i) const;

 private:
  void radixSort(size_t firstPosition, size_t endPosition);
  void keepFirstOfEachRun(size_t length);

  uint16_t keyLength_;
  char pad_;
  size_t stride_;
  std::vector<uint8_t> bytes_;
  // While pairs arrive in ascending record order (appends do), a stable sort
  // over the key bytes alone already leaves equal keys in record order.
  bool recNosAscending_ = true;
  uint32_t lastRecNo_ = 0;
};

}  // namespace engine
