#include "library/Sqlite.h"

#include <utility>

namespace library {

Statement::Statement(sqlite3* db, const char* sql, const Database* owner) : owner_(owner) {
  lastResult_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  if (lastResult_ != SQLITE_OK) {
    noteFailure();
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)),
      owner_(other.owner_),
      lastResult_(other.lastResult_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
    owner_ = other.owner_;
    lastResult_ = other.lastResult_;
  }
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view bytes) {
  sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindInPlace(int index, std::string_view text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  return *this;
}

Statement& Statement::bindBlobInPlace(int index, std::string_view bytes) {
  sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  return *this;
}

Statement& Statement::bindPointer(int index, const void* pointer, const char* type) {
  // SQLite hands the pointer back as it was given; the reader does not
  // change what it points to.
  sqlite3_bind_pointer(statement_, index, const_cast<void*>(pointer), type, nullptr);
  return *this;
}

Statement& Statement::bindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

bool Statement::step() {
  if (!statement_) return false;
  lastResult_ = sqlite3_step(statement_);
  if (lastResult_ != SQLITE_ROW && lastResult_ != SQLITE_DONE) noteFailure();
  return lastResult_ == SQLITE_ROW;
}

bool Statement::run() {
  while (step()) {
  }
  return lastResult_ == SQLITE_DONE;
}

void Statement::reset() {
  if (!statement_) return;
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

void Statement::rewind() {
  if (statement_) sqlite3_reset(statement_);
}

std::string_view Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string_view();
}

std::string_view Statement::blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  return data ? std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
              : std::string_view();
}

BlobReader::~BlobReader() { sqlite3_blob_close(blob_); }

bool BlobReader::open(sqlite3* db, const char* table, const char* column, int64_t rowid) {
  if (blob_ && sqlite3_blob_reopen(blob_, rowid) == SQLITE_OK) return true;
  // A failed reopen leaves the handle unusable: start afresh.
  sqlite3_blob_close(blob_);
  blob_ = nullptr;
  return sqlite3_blob_open(db, "main", table, column, rowid, 0, &blob_) == SQLITE_OK;
}

bool BlobReader::read(std::string& out, int64_t offset, int64_t length) {
  if (offset < 0 || length < 0 || offset + length > size()) return false;
  out.resize(static_cast<size_t>(length));
  return sqlite3_blob_read(blob_, out.data(), static_cast<int>(length), static_cast<int>(offset)) ==
         SQLITE_OK;
}

void Statement::noteFailure() const {
  if (owner_) owner_->noteFailure();
}

Database::~Database() { close(); }

void Database::noteFailure() const {
  if (db_) lastFailure_ = sqlite3_errmsg(db_);
}

namespace {

// SQLite counts every allocation it makes, under a lock of the whole
// process, for figures (sqlite3_memory_used, a soft heap limit) that
// nothing here reads: writing a row costs a third more with the count.
// Settings of the whole process take effect only before SQLite's first
// use, so this is done before the first connection opens; a call after
// that is refused by SQLite and changes nothing.
void configureProcessOnce() {
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

int Database::open(const std::string& hostPath, int flags) {
  close();
  configureProcessOnce();
  const int result = sqlite3_open_v2(hostPath.c_str(), &db_, flags, nullptr);
  if (result != SQLITE_OK) close();
  return result;
}

void Database::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
  lastFailure_.clear();
}

bool Database::execute(const char* sql) {
  if (db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  noteFailure();
  return false;
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
  // Deferred: the read lock is taken at the first read.
  began_ = db.isOpen() && sqlite3_get_autocommit(db.handle()) != 0 && db.execute("BEGIN");
}

ReadTransaction::~ReadTransaction() {
  // Nothing was written: the end cannot lose anything, and one that fails
  // is rolled back so that the connection is left as it was found.
  if (began_ && !db_.execute("COMMIT")) db_.execute("ROLLBACK");
}

std::string Database::errorText() const {
  if (!db_) return "not open";
  return lastFailure_.empty() ? sqlite3_errmsg(db_) : lastFailure_;
}

}  // namespace library
