#pragma once
// FileRowWriter: one disc's rows of the `file` table, written a batch at a
// time inside the transaction of whoever records the disc.
//
// SQLite spends on each statement run a start, a halt and a reset, and on a
// row whose id is given a seek to make sure that no row has it already;
// together more than its insert of the row. Here the disc's first row is
// written with its id, and the rows after it kBatchRows at a time by one
// statement of that many rows without ids: SQLite gives each the id after
// the last row of the table and appends it without a seek. Those are the
// ids the caller gave, because the disc's first id is past every row there
// is and nothing else writes the table while the transaction lasts; the
// last id of each batch is checked against them all the same.
//
// The rows' texts are copied into the batch (a directory's path once for
// all of its entries), so that the caller's may change as soon as add()
// returns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/Sqlite.h"

namespace library {

// A `file` row as it is stored (see LibrarySchema.h).
struct FileRow {
  std::string_view path;          // UTF-8: the display form when not valid UTF-8
  std::string_view pathBytes;     // the path's own bytes when not valid UTF-8; empty: NULL
  bool samePathAsBefore = false;  // the path is the row before's (else compared)
  std::string_view name;          // as `path`
  std::string_view nameBytes;     // as `pathBytes`
  bool sizeKnown = true;          // false: size is NULL
  int64_t size = 0;
  bool mtimeKnown = true;  // false: mtime is NULL
  int64_t mtime = 0;
  bool isDirectory = false;
};

class FileRowWriter {
 public:
  // Rows a batch: from 16 to 256 cost about the same, fewer cost more.
  static constexpr size_t kBatchRows = 64;

  explicit FileRowWriter(Database& db) : db_(db) {}

  // Starts the rows of `disc` (kept by reference until discard()). False
  // when the statements cannot be prepared.
  bool begin(const std::string& disc);
  // Row `id`: the first one after begin() any id past every row of the
  // table, each later one the id after the one before. Written when its
  // batch is full; false when that failed.
  bool add(int64_t id, const FileRow& row);
  // Writes the rows still in the batch. False when that failed.
  bool flush();
  // Why the last failure was not SQLite's own (a row that did not get its
  // id); empty when SQLite's message says it.
  const std::string& problem() const { return problem_; }
  // Drops the rows not written and the statements.
  void discard();

 private:
  // A text of a batched row: its place in text_ (texts are bound only
  // when the batch is written, when text_ no longer grows).
  struct Text {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  // A batched row: its texts in text_, its numbers as they came (no copy of
  // the caller's FileRow, whose views would only be set aside).
  struct Batched {
    int64_t id = 0;
    int64_t size = 0;
    int64_t mtime = 0;
    Text path, pathBytes, name, nameBytes;
    bool sizeKnown = true;
    bool mtimeKnown = true;
    bool isDirectory = false;
  };

  // What a row of the batch statement has bound of the values that are
  // nearly always the same (a file, names and paths that are UTF-8): they
  // stay bound from one batch to the next, and are bound again only when
  // they change.
  struct BoundRow {
    bool known = false;  // false: nothing bound yet
    bool isDirectory = false;
    bool pathBytesNull = false;
    bool nameBytesNull = false;
  };

  Text keep(std::string_view text);
  // A text kept: its place in text_ is its own, so it is taken as it is
  // (no bounds check a row).
  std::string_view textOf(Text text) const { return std::string_view(text_.data() + text.offset, text.size); }
  FileRow viewOf(const Batched& row) const;
  // Binds `row` to `statement` from parameter `first` on, in the order
  // path, name, size, mtime, is_dir, path_bytes, name_bytes. With `bound`,
  // what that row of the statement has bound already, values that it has
  // are not bound again.
  static void bindRow(Statement& statement, int first, const FileRow& row, BoundRow* bound = nullptr);
  // False, with the reason, unless SQLite gave the last row written `id`.
  bool gaveId(int64_t id);

  Database& db_;
  Statement withId_;  // one row with its id
  Statement one_;     // one row after the last
  Statement batch_;   // kBatchRows rows after the last
  bool firstWritten_ = false;
  std::vector<Batched> rows_;
  std::vector<BoundRow> batchBound_;  // batch_'s rows
  std::string text_;                  // the batched rows' texts
  Text lastPath_;                     // the path of the last row batched, in text_
  std::string problem_;
};

}  // namespace library
