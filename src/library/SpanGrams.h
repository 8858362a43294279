#pragma once
// SpanGrams: the trigrams of the names of one span of rows (at most 65,536
// ids), gathered as the names come and handed out sorted by trigram, each
// with the offsets of the rows that hold it, ascending.
//
// Sorted by counting rather than by comparing or by radix passes over pairs
// of trigram and offset: each distinct trigram gets a number the first time
// it is seen (a hash table), each occurrence keeps only that number (4
// bytes), and one pass puts every occurrence's row offset (2 bytes) in its
// trigram's place. Only the few thousand distinct trigrams are sorted. A
// span of 8,192 long names (some 330,000 occurrences) takes about 2 MB.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "library/NameGrams.h"

namespace library {

class SpanGrams {
 public:
  // The most rows a span may have: offsets are kept in 16 bits.
  static constexpr int64_t kMostRows = 65536;

  void clear();
  bool empty() const { return occurrences_.empty(); }
  // The trigrams added, repeats included: 6 bytes each while sorting.
  size_t occurrences() const { return occurrences_.size(); }
  // The trigrams of the next row's name follow; `offset` (< kMostRows) is
  // the row's distance from the span's first row, ascending from call to call.
  void startRow(uint32_t offset);
  void add(Gram gram) {
    occurrences_.push_back(numberOf(gram));
    ++rowGrams_.back().second;
  }

  // Calls onList(gram, offsets, count) for each trigram in ascending order,
  // with the offsets of the rows that hold it, ascending (a row that holds
  // a trigram twice is there twice).
  template <typename OnList>
  void sorted(OnList&& onList);

 private:
  uint32_t numberOf(Gram gram);
  void grow();

  // Open addressing: slot = gram + 1 (0 when empty) and its number.
  std::vector<std::pair<uint32_t, uint32_t>> table_;
  std::vector<Gram> grams_;                              // by number
  std::vector<uint32_t> counts_;                         // occurrences by number
  std::vector<uint32_t> occurrences_;                    // numbers, row after row
  std::vector<std::pair<uint16_t, uint32_t>> rowGrams_;  // each row's offset and occurrences
  std::vector<uint32_t> order_;                          // numbers in trigram order
  std::vector<uint32_t> start_;                          // by number: where its offsets go
  std::vector<uint16_t> offsets_;                        // in trigram order
};

template <typename OnList>
void SpanGrams::sorted(OnList&& onList) {
  const auto distinct = static_cast<uint32_t>(grams_.size());
  order_.resize(distinct);
  for (uint32_t n = 0; n < distinct; ++n) order_[n] = n;
  std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) { return grams_[a] < grams_[b]; });
  start_.resize(distinct);
  uint32_t at = 0;
  for (const uint32_t n : order_) {
    start_[n] = at;
    at += counts_[n];
  }
  offsets_.resize(occurrences_.size());
  size_t occurrence = 0;
  for (const auto& [offset, count] : rowGrams_) {
    for (uint32_t i = 0; i < count; ++i) offsets_[start_[occurrences_[occurrence++]]++] = offset;
  }
  // start_[n] is now where the offsets of n end.
  for (const uint32_t n : order_) {
    const uint32_t end = start_[n];
    onList(grams_[n], offsets_.data() + (end - counts_[n]), counts_[n]);
  }
}

}  // namespace library
