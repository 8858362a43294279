#include "library/FileRowBatch.h"

#include <new>

namespace library {

namespace {

// The table's columns, in the order of kDeclaration.
enum Column { kId, kPath, kName, kSize, kMtime, kIsDir, kPathBytes, kNameBytes, kBatch };

constexpr const char* kDeclaration =
    "CREATE TABLE x(id INTEGER, path TEXT, name TEXT, size INTEGER, mtime INTEGER, is_dir INTEGER, "
    "path_bytes BLOB, name_bytes BLOB, batch HIDDEN)";

// A reading of one batch: the row it is at.
struct Cursor {
  sqlite3_vtab_cursor base;  // first: SQLite's view of the cursor
  const FileRowBatch* batch = nullptr;
  size_t row = 0;
};

Cursor& cursorOf(sqlite3_vtab_cursor* cursor) { return *reinterpret_cast<Cursor*>(cursor); }

int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
  const int declared = sqlite3_declare_vtab(db, kDeclaration);
  if (declared != SQLITE_OK) return declared;
  // Only statements of this program's own read it, never a view or a
  // trigger that another program may have put in the library.
  sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
  *table = new (std::nothrow) sqlite3_vtab{};
  return *table ? SQLITE_OK : SQLITE_NOMEM;
}

int disconnect(sqlite3_vtab* table) {
  delete table;
  return SQLITE_OK;
}

// The one way to read the table: with its batch given (an equality on the
// hidden column), which is handed to filter() as its only argument.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& constraint = info->aConstraint[i];
    if (constraint.iColumn != kBatch || constraint.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (!constraint.usable) return SQLITE_CONSTRAINT;
    info->aConstraintUsage[i].argvIndex = 1;
    info->aConstraintUsage[i].omit = 1;
    info->estimatedCost = 1;
    return SQLITE_OK;
  }
  return SQLITE_CONSTRAINT;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
  Cursor* made = new (std::nothrow) Cursor{};
  if (!made) return SQLITE_NOMEM;
  *cursor = &made->base;
  return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
  delete &cursorOf(cursor);
  return SQLITE_OK;
}

// A value that is not a batch bound under its type (a NULL, any value of
// SQL) gives no rows.
int filter(sqlite3_vtab_cursor* cursor, int, const char*, int arguments, sqlite3_value** argument) {
  Cursor& reading = cursorOf(cursor);
  reading.batch =
      arguments > 0
          ? static_cast<const FileRowBatch*>(sqlite3_value_pointer(argument[0], kFileRowBatchPointer))
          : nullptr;
  reading.row = 0;
  return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor) {
  ++cursorOf(cursor).row;
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) {
  const Cursor& reading = cursorOf(cursor);
  return !reading.batch || reading.row >= reading.batch->size();
}

void resultText(sqlite3_context* context, std::string_view text) {
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Empty bytes are no bytes of their own: NULL.
void resultBytes(sqlite3_context* context, std::string_view bytes) {
  if (bytes.empty()) {
    sqlite3_result_null(context);
  } else {
    sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  }
}

void resultNumber(sqlite3_context* context, bool known, int64_t value) {
  if (known) {
    sqlite3_result_int64(context, value);
  } else {
    sqlite3_result_null(context);
  }
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column) {
  const Cursor& reading = cursorOf(cursor);
  const FileRowBatch& batch = *reading.batch;
  const FileRowBatch::Row& row = batch.rows()[reading.row];
  switch (column) {
    case kId:
      sqlite3_result_int64(context, row.id);
      break;
    case kPath:
      resultText(context, batch.textOf(row.path));
      break;
    case kName:
      resultText(context, batch.textOf(row.name));
      break;
    case kSize:
      resultNumber(context, row.sizeKnown, row.size);
      break;
    case kMtime:
      resultNumber(context, row.mtimeKnown, row.mtime);
      break;
    case kIsDir:
      sqlite3_result_int64(context, row.isDirectory ? 1 : 0);
      break;
    case kPathBytes:
      resultBytes(context, batch.textOf(row.pathBytes));
      break;
    case kNameBytes:
      resultBytes(context, batch.textOf(row.nameBytes));
      break;
    default:
      sqlite3_result_null(context);
      break;
  }
  return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
  *id = static_cast<sqlite3_int64>(cursorOf(cursor).row);
  return SQLITE_OK;
}

// Eponymous only (no xCreate): the table exists without a CREATE VIRTUAL
// TABLE, which would have to be written into the library's schema.
sqlite3_module makeModule() {
  sqlite3_module module{};
  module.xConnect = connect;
  module.xBestIndex = bestIndex;
  module.xDisconnect = disconnect;
  module.xDestroy = disconnect;
  module.xOpen = open;
  module.xClose = close;
  module.xFilter = filter;
  module.xNext = next;
  module.xEof = eof;
  module.xColumn = column;
  module.xRowid = rowid;
  return module;
}

const sqlite3_module kModule = makeModule();

}  // namespace

bool addFileRowBatchTable(sqlite3* db) {
  return sqlite3_create_module_v2(db, "file_batch", &kModule, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace library
