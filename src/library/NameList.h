#pragma once
// A name list: the names of a name pack's rows (NamePack.h), in the same
// order, in a BLOB of their own beside the pack (name_pack.names). Checking
// a search's candidates needs only their names: these lists are all that is
// read for it, and the rest of a row (its path, size and time) is read from
// its pack only when it matched and is asked for.
//
// Byte layout (integers little-endian):
//
//   OFFSET        SIZE          CONTENT
//   0             4             magic "QNL1"
//   4             4             N, the rows: ids first_id .. first_id + N - 1
//   8             4 * (N + 1)   entry offsets into the data area, ascending;
//                               entry i is data[off[i], off[i + 1])
//   8 + 4(N + 1)  rest          the data area: the entries
//
// An entry is one byte of kind (0 a file, 1 a directory) and the name as
// the file table's `name` column holds it (UTF-8, U+FFFD for bytes that
// were not). Every offset is checked against the blob before it is used: a
// damaged list is reported, never read past its end or taken for other names.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ByteOrder.h"
#include "library/AppendBuffer.h"

namespace library {

class NameListWriter {
 public:
  void clear();
  // Adds the name of the next row.
  void add(std::string_view name, bool isDirectory);
  uint32_t rows() const { return static_cast<uint32_t>(offsets_.size()); }
  size_t bytes() const { return 12 + 4 * offsets_.size() + data_.size(); }
  // The list of the names added so far.
  const std::string& finish();

 private:
  std::vector<uint32_t> offsets_;  // one per row, into data_
  AppendBuffer data_;
  std::string list_;
};

class NameListReader {
 public:
  // False when the blob is not a list of `rows` names (too short, another
  // magic, a table that does not fit).
  bool open(std::string_view list, int64_t rows);
  uint32_t rows() const { return rows_; }
  // The name of row `index` (< rows()), pointing into the list, and whether
  // it is a directory. False when the entry is damaged.
  bool name(uint32_t index, std::string_view& name, bool& isDirectory) const;

  // Where row `index`'s entry lies, by its offset alone (nothing checked):
  // for a prefetch, never for reading.
  const char* entryHint(uint32_t index) const {
    return index < rows_
               ? data_.data() + std::min<size_t>(getLe32(offsets_ + 4 * size_t{index}), data_.size())
               : data_.data();
  }

  // An entry's name and kind; false when it is damaged (no kind byte, or
  // another kind).
  static bool decodeEntry(std::string_view entry, std::string_view& name, bool& isDirectory);

 private:
  std::string_view data_;
  const char* offsets_ = nullptr;
  uint32_t rows_ = 0;
};

// Reads a list an entry at a time, for the few rows of it that are wanted:
// its header first (kHeadBytes), then for each such row the two offsets
// that bound its entry (kOffsetPairBytes at offsetPairAt), then the entry
// (the span entrySpan gives, decoded by NameListReader::decodeEntry). Each
// part is checked as the whole list would be.
class NameEntryReader {
 public:
  static constexpr uint64_t kHeadBytes = 8;
  static constexpr uint64_t kOffsetPairBytes = 8;

  // False when `head` (the list's first kHeadBytes) is not that of a list
  // of `rows` names in `listBytes` bytes.
  bool openHead(std::string_view head, int64_t rows, uint64_t listBytes);
  // Where the offsets of row `index` and the one after it lie in the list.
  static uint64_t offsetPairAt(uint32_t index);
  // The bytes of row `index`'s entry in the list, from its two offsets
  // (read at offsetPairAt). False when the row or its offsets are damaged.
  bool entrySpan(uint32_t index, std::string_view offsetPair, uint64_t& begin, uint64_t& end) const;

 private:
  uint32_t rows_ = 0;
  uint64_t dataStart_ = 0;
  uint64_t dataBytes_ = 0;
};

}  // namespace library
