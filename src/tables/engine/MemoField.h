#pragma once
// MemoField: what every reader of a table needs to agree on about memo
// fields, so that the engine and the tools accept and refuse the same
// records. A memo field (type M text, G picture, P object) holds the first
// block of its memo in the memo file as decimal digits, with blanks around
// them; blanks alone (or 0) mean no memo.

#include <cstddef>
#include <cstdint>

namespace engine {

// True for the field types whose contents live in the memo file.
inline bool isMemoType(char type) { return type == 'M' || type == 'G' || type == 'P'; }

// Reads the block number of a memo field of `length` bytes: decimal digits
// with blanks before and after (blanks alone give 0; a number beyond the
// largest block gives the largest). False, with `block` untouched, when the
// field holds anything else, such as a sign, a letter or blanks between digits.
bool parseMemoBlock(const char* field, size_t length, uint32_t& block);

}  // namespace engine
