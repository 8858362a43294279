#include "library/FileRowWriter.h"

namespace library {

namespace {

// Each row's values after the disc, which all rows share (?1).
constexpr int kRowValues = 7;
// The id of the row written with its id comes after its other values,
// which keep the parameters they have in the statements without it.
constexpr int kIdParameter = 2 + kRowValues;
// OR FAIL: a statement of many rows that may stop part way would otherwise
// have SQLite copy every page it changes aside first (its statement
// journal: 64 KB a batch), so that it could take back just those rows. A
// disc whose rows fail is rolled back whole: nothing is taken back alone.
constexpr const char* kInsertWithId =
    "INSERT OR FAIL INTO file(disc, path, name, size, mtime, is_dir, path_bytes, name_bytes, id) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";

// "INSERT ... VALUES(?1, ?2, ... ?8), (?1, ?9, ... ?15), ...": `rows` rows
// without their ids.
std::string insertRows(size_t rows) {
  std::string sql =
      "INSERT OR FAIL INTO file(disc, path, name, size, mtime, is_dir, path_bytes, name_bytes) VALUES";
  for (size_t row = 0; row < rows; ++row) {
    sql += row > 0 ? ", (?1" : "(?1";
    const int first = 2 + static_cast<int>(row) * kRowValues;
    for (int i = 0; i < kRowValues; ++i) sql += ", ?" + std::to_string(first + i);
    sql += ')';
  }
  return sql;
}

}  // namespace

bool FileRowWriter::begin(const std::string& disc) {
  discard();
  withId_ = db_.prepare(kInsertWithId);
  one_ = db_.prepare(insertRows(1).c_str());
  batch_ = db_.prepare(insertRows(kBatchRows).c_str());
  // The disc is the same in every row, bound once.
  for (Statement* statement : {&withId_, &one_, &batch_}) statement->bindInPlace(1, disc);
  rows_.reserve(kBatchRows);
  batchBound_.assign(kBatchRows, BoundRow{});
  return withId_.valid() && one_.valid() && batch_.valid();
}

FileRowWriter::Text FileRowWriter::keep(std::string_view text) {
  const Text kept{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())};
  // Most rows have no bytes columns: nothing to append for them.
  if (!text.empty()) text_.append(text);
  return kept;
}

bool FileRowWriter::add(int64_t id, const FileRow& row) {
  if (!firstWritten_) {
    // Written at once, with its id: the caller's texts are still there.
    firstWritten_ = true;
    bindRow(withId_, 2, row);
    withId_.bind(kIdParameter, id);
    const bool written = withId_.run();
    withId_.rewind();
    return written && gaveId(id);
  }
  // The entries of one directory come together: their path is kept once.
  const Text path =
      !rows_.empty() && (row.samePathAsBefore || textOf(lastPath_) == row.path) ? lastPath_ : keep(row.path);
  lastPath_ = path;
  const Text pathBytes = keep(row.pathBytes);
  const Text name = keep(row.name);
  const Text nameBytes = keep(row.nameBytes);
  // Made in its place in the batch, field by field.
  Batched& batched = rows_.emplace_back();
  batched.id = id;
  batched.size = row.size;
  batched.mtime = row.mtime;
  batched.path = path;
  batched.pathBytes = pathBytes;
  batched.name = name;
  batched.nameBytes = nameBytes;
  batched.sizeKnown = row.sizeKnown;
  batched.mtimeKnown = row.mtimeKnown;
  batched.isDirectory = row.isDirectory;
  return rows_.size() < kBatchRows || flush();
}

FileRow FileRowWriter::viewOf(const Batched& row) const {
  FileRow view;
  view.path = textOf(row.path);
  view.pathBytes = textOf(row.pathBytes);
  view.name = textOf(row.name);
  view.nameBytes = textOf(row.nameBytes);
  view.sizeKnown = row.sizeKnown;
  view.size = row.size;
  view.mtimeKnown = row.mtimeKnown;
  view.mtime = row.mtime;
  view.isDirectory = row.isDirectory;
  return view;
}

void FileRowWriter::bindRow(Statement& statement, int first, const FileRow& row, BoundRow* bound) {
  // The texts are bound in place: they stay unchanged until the statement
  // has run (the batch's until it is written, the first row's until add()
  // returns).
  statement.bindInPlace(first, row.path).bindInPlace(first + 1, row.name);
  if (row.sizeKnown) {
    statement.bind(first + 2, row.size);
  } else {
    statement.bindNull(first + 2);
  }
  if (row.mtimeKnown) {
    statement.bind(first + 3, row.mtime);
  } else {
    statement.bindNull(first + 3);
  }
  // SQLite's binding of a value costs some hundred instructions; these
  // three are the same in nearly every row.
  const bool known = bound && bound->known;
  if (!known || bound->isDirectory != row.isDirectory)
    statement.bind(first + 4, int64_t{row.isDirectory ? 1 : 0});
  // A BLOB bound in place is bound again whatever it was: its bytes are
  // the batch's, which the next batch replaces.
  if (!row.pathBytes.empty()) {
    statement.bindBlobInPlace(first + 5, row.pathBytes);
  } else if (!known || !bound->pathBytesNull) {
    statement.bindNull(first + 5);
  }
  if (!row.nameBytes.empty()) {
    statement.bindBlobInPlace(first + 6, row.nameBytes);
  } else if (!known || !bound->nameBytesNull) {
    statement.bindNull(first + 6);
  }
  if (bound) *bound = BoundRow{true, row.isDirectory, row.pathBytes.empty(), row.nameBytes.empty()};
}

bool FileRowWriter::flush() {
  bool written = true;
  if (rows_.size() == kBatchRows) {
    for (size_t i = 0; i < rows_.size(); ++i)
      bindRow(batch_, 2 + static_cast<int>(i) * kRowValues, viewOf(rows_[i]), &batchBound_[i]);
    written = batch_.run() && gaveId(rows_.back().id);
    batch_.rewind();
  } else {
    for (const Batched& row : rows_) {
      bindRow(one_, 2, viewOf(row));
      written = one_.run() && gaveId(row.id);
      one_.rewind();
      if (!written) break;
    }
  }
  rows_.clear();
  text_.clear();
  return written;
}

bool FileRowWriter::gaveId(int64_t id) {
  if (sqlite3_last_insert_rowid(db_.handle()) == id) return true;
  problem_ = "a row did not get the id its name index holds";
  return false;
}

void FileRowWriter::discard() {
  withId_ = Statement();
  one_ = Statement();
  batch_ = Statement();
  batchBound_.clear();
  rows_.clear();
  text_.clear();
  firstWritten_ = false;
  problem_.clear();
}

}  // namespace library
