#pragma once
// The name index: for every three consecutive bytes of a name, folded as
// NameFold.h folds it, a posting list of the rows whose name holds them. A search
// intersects the lists of its pattern's rarest trigrams and checks only the
// names in the intersection.
//
// The lists are kept in segments: one row of the name_gram table per
// trigram and run of at most kSegmentRows consecutive file rows of one disc.
// A segment's list is its row ids in ascending order, each written as the
// distance from the one before (from the segment's first id for the first)
// in a little-endian base-128 varint.

#include <cstdint>
#include <string_view>
#include <vector>

namespace library {

// A segment spans fewer than kSegmentRows row ids from its first: a search
// relies on that to pass over segments. The writer starts a new one after
// half as many, which bounds the memory that sorting a segment's trigrams
// takes (the list and its sorting space).
constexpr int64_t kSegmentRows = 32768;
constexpr int64_t kSegmentRowsWritten = kSegmentRows / 2;

using Gram = uint32_t;

// Calls `onGram` for each trigram of `text` (already folded), repeats included.
template <typename OnGram>
void forEachGram(std::string_view text, OnGram&& onGram) {
  if (text.size() < 3) return;
  Gram gram = (Gram{static_cast<uint8_t>(text[0])} << 8) | static_cast<uint8_t>(text[1]);
  for (size_t i = 2; i < text.size(); ++i) {
    gram = ((gram << 8) | static_cast<uint8_t>(text[i])) & 0xFFFFFF;
    onGram(gram);
  }
}

void appendVarint(std::vector<uint8_t>& out, uint64_t value);

// Appends the ids of one segment's list to `ids` (ascending, as written).
// False when the list is damaged (a varint runs past the end).
bool decodePostings(int64_t firstId, std::string_view list, std::vector<int64_t>& ids);

}  // namespace library
