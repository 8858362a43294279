#pragma once
// A name pack: the rows of a run of consecutive file ids of one disc
// (files and directories, as the file table holds them) but their names, in
// one BLOB of the name_pack table, read in place. Their names are in the
// name list beside it (NameList.h), which a search checks first; the pack
// gives the rest of the rows that matched, and a pattern the name index
// cannot narrow by path reads the packs instead of every row through SQL.
//
// Byte layout (integers little-endian):
//
//   OFFSET            SIZE          CONTENT
//   0                 4             magic "QNP2"
//   4                 4             N, the rows: ids first_id .. first_id + N - 1
//   8                 4             P, the distinct paths of those rows
//   12                4 * (P + 1)   path offsets into the data area, ascending;
//                                   path i is data[off[i], off[i + 1])
//   12 + 4 * (P + 1)  4 * (N + 1)   row offsets into the data area, ascending;
//                                   row i is data[off[i], off[i + 1])
//   then              rest          the data area: path texts, then row records
//
// A row record:
//
//   1 byte        flags: 1 = directory, 2 = size known, 4 = mtime known
//   varint        the index of its path
//   varint        size, when known
//   varint        mtime zigzag-encoded (negative times stay short), when known
//
// Varints are little-endian base 128 (7 bits a byte, the high bit set on
// every byte but the last). Paths are the file table's `path` column
// (UTF-8, U+FFFD for bytes that were not). Every offset and index is checked
// against the blob before it is used: a damaged pack is reported, never
// read past its end or taken for other rows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/AppendBuffer.h"

namespace library {

struct PackRow {
  std::string_view path;          // "/" or "/DOCS/IMAGES"
  bool samePathAsBefore = false;  // the path is the row before's (else compared)
  std::string_view name;          // kept in the name list, not in the pack
  bool isDirectory = false;
  bool sizeKnown = false;
  int64_t size = 0;
  bool mtimeKnown = false;
  int64_t mtime = 0;
};

// A pack is closed once it and its name list (NameList.h) reach this many
// bytes: two such rows fill one of the library's 64 KB pages (SQLite keeps a
// row that fits within one page), so that little of a page is left empty
// however a disc's last pack ends.
constexpr size_t kPackBytesWritten = 30000;

class NamePackWriter {
 public:
  void clear();
  // Adds the row of the next id (its name goes to the name list).
  void add(const PackRow& row);
  uint32_t rows() const { return static_cast<uint32_t>(rowOffsets_.size()); }
  size_t bytes() const;
  // The pack of the rows added so far.
  const std::string& finish();

 private:
  // The index of a path other than the row before's, which it is given
  // when the pack does not have it yet.
  uint32_t findOrAddPath(std::string_view path);
  std::string_view pathAt(uint32_t index) const;
  // Makes the path table twice as large, its paths placed again.
  void growPathSlots();

  // The paths' indexes by the paths' hashes, open addressed: each slot
  // holds a path's index + 1, or 0 when free; at most half of them are
  // taken. Unlike a map of strings it takes no memory of its own for a path,
  // which it finds in paths_.
  std::vector<uint32_t> pathSlots_;
  std::vector<uint32_t> pathOffsets_;  // one per path, into paths_
  std::vector<uint32_t> rowOffsets_;   // one per row, into rowData_
  std::string paths_;
  AppendBuffer rowData_;
  uint32_t lastPathIndex_ = 0;
  std::string pack_;
};

// Reads a pack in place: the whole of it, or only its head (the header,
// the tables and the paths, which come first) with the rows fetched one by
// one by whoever holds the pack.
class NamePackReader {
 public:
  static constexpr size_t kHeaderBytes = 12;
  // The bytes of the header and the tables, from the header; 0 when the
  // header is not a pack's.
  static uint64_t tablesEnd(std::string_view header);

  // False when the blob is not a pack of `rows` rows (too short, another
  // magic, a table that does not fit).
  bool open(std::string_view pack, int64_t rows);
  // The same from the pack's first bytes, at least up to the end of its
  // paths (headEnd()), and the pack's whole size.
  bool openHead(std::string_view head, int64_t rows, uint64_t packSize);
  // Where the paths end in the pack (after open or openHead).
  uint64_t headEnd() const;

  uint32_t rows() const { return rows_; }
  // Row `index` (< rows()) of a whole pack, its name left empty; the path
  // points into the pack. False when the row is damaged.
  bool row(uint32_t index, PackRow& row) const;
  // Where row `index` lies in the pack. False when the tables say nothing sound.
  bool rowSpan(uint32_t index, uint64_t& begin, uint64_t& end) const;
  // Row `record` (the bytes rowSpan gave), its path from the head.
  bool decodeRow(std::string_view record, PackRow& row) const;

 private:
  uint32_t offset(const char* table, uint32_t index) const;

  std::string_view data_;  // the data area, or as much of it as was given
  uint64_t dataStart_ = 0;
  uint64_t dataSize_ = 0;  // the data area's whole size
  const char* pathOffsets_ = nullptr;
  const char* rowOffsets_ = nullptr;
  uint32_t rows_ = 0;
  uint32_t paths_ = 0;
};

}  // namespace library
