#pragma once
// Sqlite: owning handles for a SQLite connection and its prepared
// statements, so that every path out of a function (the run-abort included)
// finalizes and closes. Values always go in through bound parameters.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace library {

class Database;

class Statement {
 public:
  Statement() = default;
  // `owner` hears of each failure (see Database::errorText).
  Statement(sqlite3* db, const char* sql, const Database* owner = nullptr);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return statement_ != nullptr; }

  // Parameters count from 1, as in SQLite.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, std::string_view bytes);
  Statement& bindNull(int index);
  // The same without a copy: the bytes must stay where they are, unchanged,
  // until the statement is reset or bound again (a row written per call
  // costs less without a copy of each of its texts).
  Statement& bindInPlace(int index, std::string_view text);
  Statement& bindBlobInPlace(int index, std::string_view bytes);
  // A pointer that only a table or function of this program's own takes,
  // and only under the same `type` (sqlite3_bind_pointer); SQL sees NULL.
  // `type` must outlive the binding.
  Statement& bindPointer(int index, const void* pointer, const char* type);

  // One step: true while a row is there. Errors end the stepping (false) and
  // are kept in lastResult().
  bool step();
  // Steps to the end; true when that ended without an error.
  bool run();
  // Resets for another use, keeping nothing bound.
  void reset();
  // Resets for another use with the same values bound, so that values that
  // stay the same from one row to the next are bound once.
  void rewind();
  int lastResult() const { return lastResult_; }

  int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  double real(int column) const { return sqlite3_column_double(statement_, column); }
  bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
  std::string_view text(int column) const;
  std::string_view blob(int column) const;

 private:
  void noteFailure() const;

  sqlite3_stmt* statement_ = nullptr;
  const Database* owner_ = nullptr;
  int lastResult_ = SQLITE_OK;
};

// An open BLOB of one row, read in part or whole without a statement (the
// name packs: a search reads only the packs that hold its candidates).
class BlobReader {
 public:
  BlobReader() = default;
  ~BlobReader();
  BlobReader(const BlobReader&) = delete;
  BlobReader& operator=(const BlobReader&) = delete;

  // Opens column `column` of row `rowid` of `table` read-only, or moves an
  // open reader to another row of it. False when there is no such row.
  bool open(sqlite3* db, const char* table, const char* column, int64_t rowid);
  int64_t size() const { return sqlite3_blob_bytes(blob_); }
  // `length` bytes from `offset` on, written over `out`. False on a read
  // error or a range beyond the BLOB.
  bool read(std::string& out, int64_t offset, int64_t length);

 private:
  sqlite3_blob* blob_ = nullptr;
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens `hostPath` with the sqlite3_open_v2 `flags`; the SQLite result.
  int open(const std::string& hostPath, int flags);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // Runs SQL without parameters; true on success.
  bool execute(const char* sql);
  // Writes the changed pages of the open transaction to the database or its
  // log, uncommitted, so that the commit has less to write. False when some
  // could not be written (the commit tries again).
  bool flushCache() { return db_ && sqlite3_db_cacheflush(db_) == SQLITE_OK; }
  Statement prepare(const char* sql) const { return Statement(db_, sql, this); }
  // Why the last statement or execute() of this connection failed, in
  // SQLite's words. Kept as the failure happened: finalizing statements
  // afterwards resets the connection's own message to "not an error".
  std::string errorText() const;
  void noteFailure() const;

 private:
  sqlite3* db_ = nullptr;
  mutable std::string lastFailure_;
};

// Reads in one transaction while it lives, unless the connection is in one
// already: what is read comes from one state of the database, and the
// statements do not each take and give back the read lock (in a log, a
// lock on its index, two system calls). It ends when the object does.
class ReadTransaction {
 public:
  explicit ReadTransaction(Database& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Database& db_;
  bool began_ = false;
};

}  // namespace library
