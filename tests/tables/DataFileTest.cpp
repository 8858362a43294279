// DataFile, DataField and MemoField over the program's engine context.
#include <gtest/gtest.h>

#include "ScriptedKeys.h"
#include "TableTestSupport.h"
#include "console/Console.h"
#include "screen/TextWin.h"
#include "tables/DataFile.h"

using namespace tabletest;

namespace {

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    programReporter = theDataFileHandler.reporter();
    theDataFileHandler.setReporter(&reporter);
    theDataFileHandler.clearError();
    resetConsoleForTest();
  }
  void TearDown() override {
    theDataFileHandler.closeAll();
    theDataFileHandler.setReporter(programReporter);
    theDataFileHandler.clearError();
  }
  // A table with NAME C(10), FLAG L, NUM N(8), TINY N(3) and NOTE M, and
  // `records` blank records.
  std::string makeTable(const char* file, int records) {
    std::string path = dir.file(file);
    DataFile table(path.c_str());
    table.addField("NAME", 'C', 10, 0);
    table.addField("FLAG", 'L', 1, 0);
    table.addField("NUM", 'N', 8, 0);
    table.addField("TINY", 'N', 3, 0);
    table.addField("NOTE", 'M', 10, 0);
    EXPECT_EQ(table.create(), 0);
    for (int i = 0; i < records; ++i) table.appendBlank();
    table.close();
    return path;
  }
  static std::string padded(const std::string& text) {
    return text + std::string(kScreenColumns - text.size(), ' ');
  }
  static std::string screenText() {
    std::string text;
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenColumns; ++col) text += static_cast<char>(cellChar(col, row));
    return text;
  }
  TempDir dir;
  RecordingReporter reporter;
  engine::ErrorReporter* programReporter = nullptr;
};

// A second open() of a table that is already open returns 0 and puts it back on record 1, even
// after moving to record 3.
TEST_F(DataFileTest, OpenTwiceGoesBackToTheFirstRecord) {
  DataFile table(makeTable("T.DBF", 3).c_str());
  ASSERT_EQ(table.open(), 0);
  table.go(3);
  EXPECT_EQ(table.open(), 0);
  EXPECT_EQ(table.recNo(), 1);
  table.close();
}

TEST_F(DataFileTest, AMissingTableOpensOnceItExists) {
  std::string path = dir.file("LATER.DBF");
  DataFile table(path.c_str());
  // A table file that does not exist makes open() return 1 with no report and nothing written on
  // the screen; the same object opens once the file is made.
  EXPECT_EQ(table.open(), 1);
  EXPECT_FALSE(table.isValid());
  EXPECT_TRUE(reporter.reports.empty());
  EXPECT_EQ(screenText(), std::string(kScreenCells, ' '));
  makeTable("LATER.DBF", 0);
  EXPECT_EQ(table.open(), 0);
  // A table made with no records is at eof() straight after opening.
  EXPECT_TRUE(table.eof());
  table.close();
}

TEST_F(DataFileTest, FieldReadsAndWrites) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  struct Case {
    const char* field;
    const char* stored;
    int getInt;
    const char* getText;
  };
  // Each stored text is read back four ways. getText() drops leading and trailing blanks ("   A1
  // " gives "A1"). A logical 'y' or 't' reads as 1, and 'N', 'F' or blank as 0. A blank numeric
  // field reads as 0 and "".
  const Case cases[] = {
      {"NAME", "   A1     ", 0, "A1"},
      {"NAME", "          ", 0, ""},
      {"FLAG", "y", 1, "y"},
      {"FLAG", "t", 1, "t"},
      {"FLAG", "N", 0, "N"},
      {"FLAG", "F", 0, "F"},
      {"FLAG", " ", 0, ""},
      {"NUM", "   -1234", -1234, "-1234"},
      {"NUM", "        ", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " '" + c.stored + "'");
    DataField& f = table.field(c.field);
    f.putText(c.stored);
    EXPECT_STREQ(f.text(), c.stored);
    // The value starts at -99 so a blank field proves getInt() writes 0 rather than leaving the
    // variable alone.
    int value = -99;
    RWCString text;
    // getInt() returns the field itself, so getText() chains on the same accessor.
    f.getInt(value).getText(text);
    EXPECT_EQ(value, c.getInt);
    EXPECT_EQ(text, c.getText);
    char first = 0;
    f.getChar(first);
    EXPECT_EQ(first, c.stored[0]);
  }
  table.close();
}

TEST_F(DataFileTest, PutIntAndPutTextStoreTheFieldWidth) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  struct Case {
    const char* field;
    int value;
    const char* stored;
  };
  // putInt() stores "Y" for any nonzero logical and "N" for zero. Numbers are right-aligned to the
  // field width. 1234 cannot fit TINY's three columns and is stored as "***", while 999 and -5 ("
  // -5") fit.
  const Case ints[] = {{"FLAG", 0, "N"},      {"FLAG", 5, "Y"},    {"NUM", 1234, "    1234"},
                       {"TINY", 1234, "***"}, {"TINY", -5, " -5"}, {"TINY", 999, "999"}};
  for (const Case& c : ints) {
    table.field(c.field).putInt(c.value);
    EXPECT_STREQ(table.field(c.field).text(), c.stored) << c.field << " " << c.value;
  }
  // putText() cuts a text at the field's 10 characters and pads a shorter one with blanks.
  table.field("NAME").putText("LONGER THAN TEN");
  EXPECT_STREQ(table.field("NAME").text(), "LONGER THA");
  table.field("NAME").putText("AB");
  EXPECT_STREQ(table.field("NAME").text(), "AB        ");
  // A memo far longer than its 10-byte field survives close and reopen, and so does TINY's last
  // value, 999.
  table.memo("NOTE").putText("a memo\r\nof two lines that is longer than its field\r\n");
  table.close();
  ASSERT_EQ(table.open(), 0);
  EXPECT_STREQ(table.memo("NOTE").text(), "a memo\r\nof two lines that is longer than its field\r\n");
  EXPECT_STREQ(table.field("TINY").text(), "999");
  table.close();
}

TEST_F(DataFileTest, TheAccessorIsSharedAndRebound) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  DataField& first = table.field("NAME");
  DataField& second = table.field("NUM");
  // field() hands back one shared accessor, rebound to each name asked for. So `first` now refers
  // to NUM, whose width is 8.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first.length(), 8);
  table.close();
}

TEST_F(DataFileTest, FieldOfAClosedTableWritesTheMessageAndKeepsTheBinding) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  table.field("NUM");
  table.close();
  // Asking for a field of a closed table writes "Attempt to access invalid database." on the
  // screen instead of reporting. The accessor's name() is then empty, and memo() likewise reports
  // nothing.
  DataField& f = table.field("NAME");
  EXPECT_NE(screenText().find("Attempt to access invalid database."), std::string::npos);
  EXPECT_EQ(f.name(), "");  // the table it was bound to is closed
  table.memo("NOTE");
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(DataFileTest, AnUnknownFieldIsReportedAndLeavesTheAccessorUnbound) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  // An unknown field name sets error -210, makes exactly one report and one wait for a key, and
  // leaves the accessor unbound.
  DataField& f = table.field("NOSUCH");
  EXPECT_FALSE(f.isBound());
  EXPECT_EQ(theDataFileHandler.errorCode(), -210);
  ASSERT_EQ(reporter.reports.size(), 1u);
  EXPECT_NE(reporter.reports[0].find("Unrecognized Field Name\r\nNOSUCH"), std::string::npos);
  EXPECT_EQ(reporter.keyWaits, 1);
}

TEST_F(DataFileTest, TheProgramsReportGoesToTheConsoleAndWaitsForAKey) {
  DataFile table(makeTable("T.DBF", 1).c_str());
  ASSERT_EQ(table.open(), 0);
  // The handler's own reporter is put back here, so the report goes to the console. ScriptedKeys
  // supplies the 'x' its wait consumes, and rows 3 to 6 of the screen hold the code, the two
  // detail lines and the prompt.
  theDataFileHandler.setReporter(programReporter);
  ScriptedKeys keys({'x'});
  table.field("NOSUCH");
  EXPECT_EQ(keys.remaining(), 0u);
  std::string screen = screenText();
  auto row = [&](int r) {
    return screen.substr(static_cast<size_t>(r - 1) * kScreenColumns, kScreenColumns);
  };
  EXPECT_EQ(row(3), padded("Error Number  -210"));
  EXPECT_EQ(row(4), padded("Unrecognized Field Name"));
  EXPECT_EQ(row(5), padded("NOSUCH"));
  EXPECT_EQ(row(6), padded("Press a key ..."));
  EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(DataFileTest, CreateReplacesAndNeedsFields) {
  std::string path = makeTable("T.DBF", 5);
  // create() with no field definitions returns 1 and leaves no file behind.
  DataFile empty(dir.file("NONE.DBF").c_str());
  EXPECT_EQ(empty.create(), 1);
  EXPECT_FALSE(fileExists(dir.file("NONE.DBF").c_str()));
  // Creating over an existing table replaces it: zero records, and the tag's index file T.CDX is
  // written.
  DataFile again(path.c_str());
  again.addField("OTHER", 'C', 4, 0);
  again.addTag("OTHER", "OTHER", nullptr, 0, 0);
  ASSERT_EQ(again.create(), 0);
  EXPECT_EQ(again.recCount(), 0);
  EXPECT_TRUE(fileExists(dir.file("T.CDX").c_str()));
  again.close();
}

TEST_F(DataFileTest, AFailedCreateKeepsTheDefinitionsForAnotherTry) {
  DataFile table(dir.file("T.DBF").c_str());
  table.addField("NAME", 'C', 10, 0);
  // A tag on LOWER(NAME) makes create() fail with error -400, and the table stays invalid.
  table.addTag("BAD", "LOWER(NAME)", nullptr, 0, 0);
  EXPECT_EQ(table.create(), 1);
  EXPECT_EQ(theDataFileHandler.errorCode(), -400);
  EXPECT_FALSE(table.isValid());
  theDataFileHandler.clearError();
  table.addTag("NAME", "NAME", nullptr, 0, 0);
  // The definitions, bad tag included, are kept after the failure, so adding a good tag and trying
  // again still fails.
  EXPECT_EQ(table.create(), 1);  // the bad tag is still among the definitions
}

TEST_F(DataFileTest, ACopySharesTheCurrentRecordAndLeavesTheTableOpen) {
  DataFile table(makeTable("T.DBF", 3).c_str());
  ASSERT_EQ(table.open(), 0);
  {
    // The copy shares the current record, so go(2) on it moves the original too. Destroying the
    // copy leaves the table open on record 2, and skip(1) reaches record 3.
    DataFile copy(table);
    EXPECT_EQ(copy.name(), table.name());
    copy.go(2);
    EXPECT_EQ(table.recNo(), 2);
    EXPECT_FALSE(copy.field("NAME").text() == nullptr);
  }
  EXPECT_TRUE(table.isValid());
  EXPECT_EQ(table.skip(1), 0);
  EXPECT_EQ(table.recNo(), 3);
  table.close();
}

TEST_F(DataFileTest, FileExistsForFilesAndDirectories) {
  std::string path = makeTable("T.DBF", 0);
  EXPECT_NE(fileExists(path.c_str()), 0);
  // fileExists() answers nonzero for a directory as well as for a file.
  EXPECT_NE(fileExists(dir.path().c_str()), 0);
  EXPECT_EQ(fileExists(dir.file("MISSING.DBF").c_str()), 0);
}

TEST_F(DataFileTest, ShutdownClosesOpenTablesAndWritesTheirChanges) {
  std::string path = makeTable("T.DBF", 1);
  DataFile table(path.c_str());
  ASSERT_EQ(table.open(), 0);
  table.field("NAME").putText("KEPT");
  // closeAll() writes the unsaved field change before closing. After reopening, the text reads
  // back padded to the field width.
  theDataFileHandler.closeAll();
  EXPECT_FALSE(table.isValid());
  ASSERT_EQ(table.open(), 0);
  EXPECT_STREQ(table.field("NAME").text(), "KEPT      ");
  table.close();
}

}  // namespace
