#pragma once
// SpanGrams: the trigrams of the names of one span of rows (at most 65,535
// ids), gathered as the names come and handed out sorted by trigram, each
// with the offsets of the rows that hold it, ascending, each row once.
//
// Each distinct trigram gets a number the first time it is seen, and a list
// of its own in a pool of blocks: each occurrence puts its row's offset (2
// bytes) straight at the end of its trigram's list, so the rows are counted
// and placed in one pass, with no pass afterwards to scatter them. Only the
// few thousand distinct trigrams are sorted; their lists are then copied
// out block by block in that order. A span of 8,192 long names (some
// 330,000 occurrences) takes under 1 MB of blocks.
//
// The number of a trigram is looked up once per occurrence, so that lookup
// is kept short: names are folded as NameFold.h folds them while their
// trigrams are taken, and a trigram of the 63 characters file names mostly
// hold (small ASCII letters, digits, the space and common punctuation) is
// found directly in a table of 2^18 slots, 6 bits a character; any other
// goes through a hash table (and so do the common ones of a span that has
// more than 65,534 distinct trigrams, once the slots' 16-bit numbers are
// used up). A trigram met again in the same name is listed for that row
// once, as the posting lists hold it.
//
// A list's blocks in the pool (16-bit slots):
//
//   SLOT          CONTENT
//   0             kNoRow, so that the first offset is never taken for a repeat
//   1 .. E        the offsets, E of them: 4 in a list's first block, twice as
//                 many in each next one, at most kMostBlockOffsets
//   E + 1         kNoRow, the block's end
//   E + 2, E + 3  where the next block starts (low 16 bits, then high),
//                 written when the list goes on in one
//
// kNoRow is 0xFFFF, an offset no row has: a span has at most 65,535 rows.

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
  // The most rows a span may have: offsets are kept in 16 bits, and one
  // value is left free to mark a block's ends.
  static constexpr int64_t kMostRows = 65535;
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
  // comes) and lists the row under way in it; with kAsciiOnly, stops at
  // the first other byte (from the start of a name, so that its bytes are
  // at hand) and returns where it stopped.
  template <bool kAsciiOnly>
  const char* take(const char* from, const char* to, Trigrams& state);
  // The number of a trigram whose direct slot (at `direct`) holds none:
  // one new to the span, numbered there, or one the hash table holds.
  uint32_t numberOutsideSlots(Gram gram, uint32_t direct);
  uint32_t numberOf(Gram gram);
  // Numbers a trigram new to the span and starts its list.
  uint32_t newNumber(Gram gram);
  void grow();
  // A block of `offsets` offsets at the pool's end, empty; returns its slot 0.
  uint32_t newBlock(uint32_t offsets);
  // Makes room for `slots` slots in the pool, the tails moved with it.
  void growPool(size_t slots);
  // Goes on with the list of `number`, whose last block is full (its tail
  // at the block's end), in a new block twice as large.
  void continueList(uint32_t number);

  // Trigrams are numbered from 1, so that a direct slot holds the number
  // itself (0 for none) and indexes the lists as it is, with nothing to
  // take off on the path every byte goes through.
  std::vector<uint16_t> direct_;  // by the trigram's codes: its number, 0 for none
  // Open addressing for the others: slot = gram + 1 (0 when empty) and its number.
  std::vector<std::pair<uint32_t, uint32_t>> table_;
  std::vector<Gram> grams_;  // by number; grams_[0] stands for none
  // By number: where the list's next offset goes in pool_ (read and
  // written once per occurrence), its first block (its slot 0 in pool_),
  // and how many offsets its last block holds.
  std::vector<uint16_t*> tails_;
  std::vector<uint32_t> firstBlocks_;
  std::vector<uint32_t> lastBlockOffsets_;
  std::vector<uint16_t> pool_;  // the lists' blocks, poolUsed_ slots of it
  uint32_t poolUsed_ = 0;
  size_t added_ = 0;
  uint16_t row_ = 0;                // the row under way's offset
  UnfilledVector<uint64_t> order_;  // trigram << 32 | number, sorted
  Offsets offsets_;                 // in trigram order
  std::string folded_;
};

}  // namespace library
