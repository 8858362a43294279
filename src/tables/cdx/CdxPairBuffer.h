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
//
// Memory: the pairs live in one block of the C heap that grows by realloc,
// so a large buffer is moved by remapping its pages rather than copied, and
// no byte is zeroed before a pair is written into it (a catalogue of 100,000
// files gathers 1.6 MB of pairs; copying and zeroing it as it doubles cost
// more page faults than the pairs themselves).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace engine {

class CdxPairBuffer {
 public:
  // Pairs of keys of `keyLength` bytes (1..CdxNode::kMaxKeyLength) padded with `pad`.
  CdxPairBuffer(uint16_t keyLength, char pad);
  // A buffer moved from is left empty.
  CdxPairBuffer(CdxPairBuffer&& other) noexcept;
  CdxPairBuffer& operator=(CdxPairBuffer&& other) noexcept;

  uint16_t keyLength() const { return keyLength_; }
  size_t size() const { return used_ / stride_; }
  bool empty() const { return used_ == 0; }

  // Adds a pair; a key of another length is cut or padded.
  void add(std::string_view key, uint32_t recNo);
  void clear();
  // Sorts the pairs into tag order (key bytes unsigned, then record number)
  // and drops repeated pairs. With `unique`, only the pair of the lowest
  // record number of each key stays, as a unique tag keeps the first record
  // of each key.
  void sort(bool unique);

  std::string_view key(size_t i) const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.get()) + i * stride_, keyLength_);
  }
  uint32_t recNo(size_t i) const;

 private:
  struct FreeBlock {
    void operator()(uint8_t* block) const { std::free(block); }
  };
  using Block = std::unique_ptr<uint8_t, FreeBlock>;
  // A block of `bytes` (at least 1) from the C heap; std::bad_alloc when
  // there is none.
  static Block allocate(size_t bytes);

  // Room for at least `bytes` bytes of pairs, the pairs kept.
  void reserve(size_t bytes);
  void radixSort(size_t firstPosition, size_t endPosition);
  void keepFirstOfEachRun(size_t length);

  uint16_t keyLength_;
  char pad_;
  size_t stride_;
  Block bytes_;
  size_t used_ = 0;      // bytes of pairs
  size_t capacity_ = 0;  // bytes of the block
  // While pairs arrive in ascending record order (appends do), a stable sort
  // over the key bytes alone already leaves equal keys in record order.
  bool recNosAscending_ = true;
  uint32_t lastRecNo_ = 0;
};

}  // namespace engine
