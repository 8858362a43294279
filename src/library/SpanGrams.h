#pragma once
// SpanGrams: the trigrams of the names of one span of rows (at most 65,536
// ids), gathered as the names come and handed out sorted by trigram, each
// with the offsets of the rows that hold it, ascending, each row once.
//
// Sorted by counting rather than by comparing or by radix passes over pairs
// of trigram and offset: each distinct trigram gets a number the first time
// it is seen, each occurrence keeps only that number (4 bytes), and one pass
// puts every occurrence's row offset (2 bytes) in its trigram's place. Only
// the few thousand distinct trigrams are sorted. A span of 8,192 long names
// (some 330,000 occurrences) takes about 2 MB.
//
// The number of a trigram is looked up once per occurrence, so that lookup
// is kept short: names are folded as NameFold.h folds them while their
// trigrams are taken, and a trigram of the 63 characters file names mostly
// hold (small ASCII letters, digits, the space and common punctuation) is
// found directly in a table of 2^18 slots, 6 bits a character; any other
// goes through a hash table (and so do the common ones of a span that has
// more than 65,534 distinct trigrams, once the slots' 16-bit numbers are
// used up). A trigram met again in the same name is
// counted for that row once, as the posting lists hold it.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/NameGrams.h"
#include "library/UnfilledVector.h"

namespace library {

class SpanGrams {
 public:
  // The most rows a span may have: offsets are kept in 16 bits.
  static constexpr int64_t kMostRows = 65536;
  // The rows' offsets, trigram after trigram: sized, then written whole.
  using Offsets = UnfilledVector<uint16_t>;

  void clear();
  bool empty() const { return added_ == 0; }
  // The trigrams added, repeats within a name included (what bounds a span).
  size_t occurrences() const { return added_; }
  // Adds the trigrams of `name`, folded, for the row at `offset` (< kMostRows)
  // from the span's first row; offsets ascend from call to call.
  void addName(uint32_t offset, std::string_view name);

  // Hands out the span's lists: `grams` the distinct trigrams ascending,
  // `listEnds` where each one's offsets end in `offsets`, and `offsets` the
  // rows' offsets trigram after trigram, ascending within each. The vectors
  // given are overwritten (`offsets` is swapped with the span's own buffer,
  // whose memory the next span reuses). The span is cleared.
  void sorted(std::vector<Gram>& grams, std::vector<uint32_t>& listEnds, Offsets& offsets);

 private:
  // The last bytes of the name under way: as a trigram, as codes of the
  // direct table (0 before the name's first byte), how many there are.
  struct Trigrams {
    Gram gram = 0;
    uint32_t direct = 0;
    size_t at = 0;
  };

  // Takes the trigram each byte of [from, to) ends (ASCII folded as it
  // comes); with kAsciiOnly, stops at the first other byte (from the start
  // of a name, so that its bytes are at hand) and returns where it stopped.
  template <bool kAsciiOnly>
  const char* take(const char* from, const char* to, Trigrams& state);
  // The number of a trigram whose direct slot (at `direct`) holds none:
  // one new to the span, numbered there, or one the hash table holds.
  uint32_t numberOutsideSlots(Gram gram, uint32_t direct);
  uint32_t numberOf(Gram gram);
  uint32_t newNumber(Gram gram);
  void grow();

  // Trigrams are numbered from 1, so that a direct slot holds the number
  // itself (0 for none) and indexes rows_ as it is, with nothing to take
  // off on the path every byte goes through.
  std::vector<uint16_t> direct_;  // by the trigram's codes: its number, 0 for none
  // Open addressing for the others: slot = gram + 1 (0 when empty) and its number.
  std::vector<std::pair<uint32_t, uint32_t>> table_;
  std::vector<Gram> grams_;  // by number; grams_[0] stands for none
  // By number: the rows that hold the trigram (high 32 bits) and the last
  // of them (its offset + 1, 0 for none), so that a repeat in one name
  // counts once; one word, read and written once per occurrence. rows_[0]
  // stands for none.
  std::vector<uint64_t> rows_;
  // The numbers, row after row, each row's repeats left out: used_ of them.
  UnfilledVector<uint32_t> numbers_;
  size_t used_ = 0;
  size_t added_ = 0;
  uint32_t rowMark_ = 0;                                   // the row under way's offset + 1
  std::vector<std::pair<uint16_t, uint32_t>> rowNumbers_;  // each row's offset and numbers
  UnfilledVector<uint64_t> order_;                         // trigram << 32 | number, sorted
  UnfilledVector<uint32_t> start_;                         // by number: where its offsets go
  Offsets offsets_;                                        // in trigram order
  std::string folded_;
};

}  // namespace library
