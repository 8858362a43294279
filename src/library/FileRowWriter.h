#pragma once
// FileRowWriter: one disc's rows of the `file` table, written a batch at a
// time inside the transaction of whoever records the disc.
//
// SQLite spends on each statement run a start, a halt and a reset, and on a
// row whose id is given a seek to make sure that no row has it already;
// together more than its insert of the row. Here the disc's first row is
// written with its id, and the rows after it kBatchRows at a time by one
// statement without ids: SQLite gives each the id after the last row of the
// table and appends it without a seek. Those are the ids the caller gave,
// because the disc's first id is past every row there is and nothing else
// writes the table while the transaction lasts; the last id of each batch
// is checked against them all the same.
//
// The statements read the rows from the batch in memory through a virtual
// table of the connection's own (FileRowBatch.h), so no value is bound a
// row. The rows' texts are copied into the batch (a directory's path once
// for all of its entries), so that the caller's may change as soon as
// add() returns.

#include <cstdint>
#include <string>
#include <string_view>

#include "library/FileRowBatch.h"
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
  // Rows a batch. Each run of the statement costs SQLite some ten thousand
  // instructions, shared by the batch's rows; the batch's texts are some
  // ten kilobytes. Four times as many would save under half a percent of
  // the recorder's work and leave more rows to write after the scan.
  static constexpr size_t kBatchRows = 256;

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
  // The statement that appends the batch as it is.
  Statement& appending();
  // Writes the batch through `statement`, then empties it.
  bool write(Statement& statement);
  // False, with the reason, unless SQLite gave the last row written `id`.
  bool gaveId(int64_t id);

  Database& db_;
  Statement withId_;              // the disc's first row, with its id
  Statement append_;              // the rows of a batch after the last of the table
  Statement appendWithoutBytes_;  // the same when no row of the batch has bytes of its own
  bool firstWritten_ = false;
  FileRowBatch batch_;
  bool bytesInBatch_ = false;    // a row of the batch has path or name bytes
  FileRowBatch::Text lastPath_;  // the path of the last row batched
  std::string problem_;
};

}  // namespace library
