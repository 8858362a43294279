#pragma once
// FileRowBatch: `file` rows gathered in memory, and the table through which
// SQLite reads them (`file_batch`, a virtual table of the writer's
// connection alone, nothing of it stored in the library).
//
// A statement that took each row's values as bound parameters had SQLite
// unbind, bind and copy seven values a row before its insert began (some
// 640 instructions a row). Read through this table, the row's values go
// straight into the registers of the insert:
//
//   INSERT ... SELECT path, name, ... FROM file_batch(?2)
//
// with ?2 bound once to the batch (sqlite3_bind_pointer, under the type
// kFileRowBatchPointer, so no other pointer and no value of SQL is ever
// taken for one). The table's columns:
//
//   id          the row's id (INTEGER)
//   path, name  TEXT, UTF-8
//   size, mtime INTEGER, or NULL when not known
//   is_dir      INTEGER 0 or 1
//   path_bytes, name_bytes  BLOB of the host's bytes, or NULL when empty
//   batch       hidden: the batch, which a query must give
//
// The texts are handed to SQLite where they lie, without a copy: the batch
// must not change while a statement reading it runs.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace library {

// The type under which a batch is bound to a statement.
constexpr const char* kFileRowBatchPointer = "quennet.FileRowBatch";

class FileRowBatch {
 public:
  // A text of a row: its place in the batch's text.
  struct Text {
    uint32_t offset = 0;
    uint32_t size = 0;
  };
  struct Row {
    int64_t id = 0;
    int64_t size = 0;
    int64_t mtime = 0;
    Text path, pathBytes, name, nameBytes;
    bool sizeKnown = true;
    bool mtimeKnown = true;
    bool isDirectory = false;
  };

  // Keeps a copy of `text` (nothing for an empty one) and says where.
  Text keep(std::string_view text) {
    const Text kept{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(text.size())};
    if (!text.empty()) text_.append(text);
    return kept;
  }
  // A new row at the end, its fields to be filled in.
  Row& append() { return rows_.emplace_back(); }
  // A text kept: its place is the batch's own, so it is taken as it is.
  std::string_view textOf(Text text) const { return std::string_view(text_.data() + text.offset, text.size); }

  const std::vector<Row>& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  void reserve(size_t rows) { rows_.reserve(rows); }
  void clear() {
    rows_.clear();
    text_.clear();
  }

 private:
  std::vector<Row> rows_;
  std::string text_;
};

// Makes table `file_batch` known to connection `db`. False when SQLite
// could not take it.
bool addFileRowBatchTable(sqlite3* db);

}  // namespace library
