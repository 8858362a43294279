// The table the `file` rows are read from: a batch reads back through it
// value for value, NULL where a number is unknown or bytes are empty, and
// nothing but a batch bound under its own type is ever read as one.
#include <gtest/gtest.h>

#include <string>

#include "LibraryTestSupport.h"
#include "library/FileRowBatch.h"
#include "library/Library.h"
#include "library/Sqlite.h"

using namespace library;

namespace {

constexpr const char* kReadBatch =
    "SELECT id, typeof(path) || ':' || path, typeof(name) || ':' || name, coalesce(size, 'N'), "
    "coalesce(mtime, 'N'), is_dir, typeof(path_bytes) || ':' || hex(path_bytes), "
    "typeof(name_bytes) || ':' || hex(name_bytes) FROM file_batch(?1)";

// Each row read, its columns joined by '|', one line a row.
std::string readAll(Statement& statement) {
  std::string out;
  while (statement.step()) {
    for (int column = 0; column < 8; ++column) {
      if (column > 0) out += '|';
      out += statement.text(column);
    }
    out += '\n';
  }
  return out;
}

void addRow(FileRowBatch& batch, int64_t id, std::string_view path, std::string_view name, bool sizeKnown,
            bool mtimeKnown, bool isDirectory, std::string_view pathBytes = {},
            std::string_view nameBytes = {}) {
  const FileRowBatch::Text keptPath = batch.keep(path);
  const FileRowBatch::Text keptPathBytes = batch.keep(pathBytes);
  const FileRowBatch::Text keptName = batch.keep(name);
  const FileRowBatch::Text keptNameBytes = batch.keep(nameBytes);
  FileRowBatch::Row& row = batch.append();
  row.id = id;
  row.path = keptPath;
  row.pathBytes = keptPathBytes;
  row.name = keptName;
  row.nameBytes = keptNameBytes;
  row.sizeKnown = sizeKnown;
  row.size = id * 1000;
  row.mtimeKnown = mtimeKnown;
  row.mtime = -id;
  row.isDirectory = isDirectory;
}

class FileRowBatchTable : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(lib_.openForWriting(folder_.libraryPath()).ok); }

  LibraryFolder folder_;
  Library lib_;
};

}  // namespace

TEST_F(FileRowBatchTable, ReadsEachRowOfTheBatchValueForValue) {
  FileRowBatch batch;
  addRow(batch, 7, "/", "README", true, true, false);
  addRow(batch, 8, "/", "DOCS", false, true, true);
  addRow(batch, 9, "/DOCS", "", true, false, false);
  addRow(batch, 10, "/\xEF\xBF\xBD", "Caf\xEF\xBF\xBD", true, true, false, "/\xFE", "Caf\xE9");
  Statement read = lib_.database().prepare(kReadBatch);
  read.bindPointer(1, &batch, kFileRowBatchPointer);
  EXPECT_EQ(readAll(read),
            "7|text:/|text:README|7000|-7|0|null:|null:\n"
            "8|text:/|text:DOCS|N|-8|1|null:|null:\n"
            "9|text:/DOCS|text:|9000|N|0|null:|null:\n"
            "10|text:/\xEF\xBF\xBD|text:Caf\xEF\xBF\xBD|10000|-10|0|blob:2FFE|blob:436166E9\n");

  // Read again after a change: the statement reads the batch as it is now.
  read.rewind();
  batch.clear();
  addRow(batch, 11, "/A", "B", true, true, false);
  EXPECT_EQ(readAll(read), "11|text:/A|text:B|11000|-11|0|null:|null:\n");
  read.rewind();
  batch.clear();
  EXPECT_EQ(readAll(read), "");
}

TEST_F(FileRowBatchTable, GivesNoRowsForAnythingButABatchBoundAsOne) {
  FileRowBatch batch;
  addRow(batch, 1, "/", "A", true, true, false);
  int otherType = 0;
  Statement nullBatch = lib_.database().prepare(kReadBatch);
  nullBatch.bindNull(1);
  Statement number = lib_.database().prepare(kReadBatch);
  number.bind(1, int64_t{1});
  Statement text = lib_.database().prepare(kReadBatch);
  text.bind(1, std::string_view("batch"));
  Statement otherPointer = lib_.database().prepare(kReadBatch);
  otherPointer.bindPointer(1, &batch, "another.Type");
  Statement wrongObject = lib_.database().prepare(kReadBatch);
  wrongObject.bindPointer(1, &otherType, "another.Type");
  for (Statement* statement : {&nullBatch, &number, &text, &otherPointer, &wrongObject}) {
    ASSERT_TRUE(statement->valid());
    EXPECT_EQ(readAll(*statement), "");
    EXPECT_EQ(statement->lastResult(), SQLITE_DONE);
  }
}

TEST_F(FileRowBatchTable, CannotBeReadWithoutABatch) {
  // No plan reads it whole: there is nothing to read without a batch.
  EXPECT_FALSE(lib_.database().prepare("SELECT count(*) FROM file_batch").valid());
  EXPECT_FALSE(lib_.database().prepare("SELECT count(*) FROM file_batch WHERE id = 1").valid());
}

TEST_F(FileRowBatchTable, LeavesNoTraceInTheLibrary) {
  // The table is the connection's own: nothing of it in the schema that
  // other programs read.
  EXPECT_EQ(folder_.python("print(db.execute(\"SELECT count(*) FROM sqlite_master WHERE sql LIKE "
                           "'%file_batch%'\").fetchone()[0])"),
            "0\n");
}
