#include "library/FileRowWriter.h"

namespace library {

namespace {

// OR FAIL: a statement of many rows that may stop part way would otherwise
// have SQLite copy every page it changes aside first (its statement
// journal: 64 KB a batch), so that it could take back just those rows. A
// disc whose rows fail is rolled back whole: nothing is taken back alone.
// ?1 is the disc, the same in every row; ?2 the batch.
constexpr const char* kInsertWithId =
    "INSERT OR FAIL INTO file(id, disc, path, name, size, mtime, is_dir, path_bytes, name_bytes) "
    "SELECT id, ?1, path, name, size, mtime, is_dir, path_bytes, name_bytes FROM file_batch(?2)";
constexpr const char* kAppend =
    "INSERT OR FAIL INTO file(disc, path, name, size, mtime, is_dir, path_bytes, name_bytes) "
    "SELECT ?1, path, name, size, mtime, is_dir, path_bytes, name_bytes FROM file_batch(?2)";
// A batch whose names and paths are all UTF-8 (nearly every one): the two
// bytes columns are left out, so SQLite sets them NULL once for the whole
// statement rather than reading two NULLs a row from the batch.
constexpr const char* kAppendWithoutBytes =
    "INSERT OR FAIL INTO file(disc, path, name, size, mtime, is_dir) "
    "SELECT ?1, path, name, size, mtime, is_dir FROM file_batch(?2)";

}  // namespace

bool FileRowWriter::begin(const std::string& disc) {
  discard();
  withId_ = db_.prepare(kInsertWithId);
  append_ = db_.prepare(kAppend);
  appendWithoutBytes_ = db_.prepare(kAppendWithoutBytes);
  // Bound once: a statement rewound keeps them, and the batch stays where
  // it is while this writer lives.
  for (Statement* statement : {&withId_, &append_, &appendWithoutBytes_})
    statement->bindInPlace(1, disc).bindPointer(2, &batch_, kFileRowBatchPointer);
  batch_.reserve(kBatchRows);
  return withId_.valid() && append_.valid() && appendWithoutBytes_.valid();
}

bool FileRowWriter::add(int64_t id, const FileRow& row) {
  // The entries of one directory come together: their path is kept once.
  const FileRowBatch::Text path =
      !batch_.empty() && (row.samePathAsBefore || batch_.textOf(lastPath_) == row.path)
          ? lastPath_
          : batch_.keep(row.path);
  lastPath_ = path;
  const FileRowBatch::Text pathBytes = batch_.keep(row.pathBytes);
  const FileRowBatch::Text name = batch_.keep(row.name);
  const FileRowBatch::Text nameBytes = batch_.keep(row.nameBytes);
  // Made in its place in the batch, field by field.
  FileRowBatch::Row& batched = batch_.append();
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
  bytesInBatch_ = bytesInBatch_ || !row.pathBytes.empty() || !row.nameBytes.empty();
  if (!firstWritten_) {
    // Written at once, with its id: the rows after it are appended.
    firstWritten_ = true;
    return write(withId_);
  }
  return batch_.size() < kBatchRows || write(appending());
}

bool FileRowWriter::flush() { return batch_.empty() || write(appending()); }

Statement& FileRowWriter::appending() { return bytesInBatch_ ? append_ : appendWithoutBytes_; }

bool FileRowWriter::write(Statement& statement) {
  const bool written = statement.run() && gaveId(batch_.rows().back().id);
  statement.rewind();
  batch_.clear();
  bytesInBatch_ = false;
  return written;
}

bool FileRowWriter::gaveId(int64_t id) {
  if (sqlite3_last_insert_rowid(db_.handle()) == id) return true;
  problem_ = "a row did not get the id its name index holds";
  return false;
}

void FileRowWriter::discard() {
  withId_ = Statement();
  append_ = Statement();
  appendWithoutBytes_ = Statement();
  batch_.clear();
  bytesInBatch_ = false;
  firstWritten_ = false;
  problem_.clear();
}

}  // namespace library
