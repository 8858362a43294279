// Table operations of the engine: positions and their results, appends,
// marks, pack, field assignment, memos, index upkeep and the exact bytes of
// the files it writes. The catalogue table of most cases is held in memory
// (the same bytes as on disc: MemoryTableTest).
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

#include "FaultingFileStore.h"
#include "TableTestSupport.h"
#include "platform/FileFaults.h"
#include "platform/MemoryFileStore.h"
#include "tables/engine/Data4.h"
#include "tables/engine/DbfFile.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Table.h"
#include "tables/engine/Tag4info.h"

using namespace tabletest;

namespace {

// A catalogue table FILENAME C(12), PATH C(45), SIZE N(8), DATE D with the
// FILENAME tag, or with a memo field NOTE when asked, in memory (failing
// as the file faults say).
struct Catalogue {
  explicit Catalogue(bool withMemo = false) {
    rc.context.setFiles(faultingFiles);
    Field4info fields(rc.context);
    fields.add("filename", 'C', 12, 0);
    fields.add("PATH", 'C', 45, 0);
    fields.add("SIZE", 'N', 8, 0);
    fields.add("DATE", 'D', 1, 0);
    if (withMemo) fields.add("NOTE", 'M', 0, 0);
    Tag4info tags(rc.context);
    tags.add("FILENAME", "FILENAME", nullptr, 0, 0);
    EXPECT_EQ(data.create(rc.context, path.c_str(), fields, &tags), 0);
    name.init(data, "FILENAME");
    size.init(data, "SIZE");
    if (withMemo) note.init(data, "NOTE");
  }
  void add(const char* file, long bytes) {
    data.appendStart(0);
    name.assign(file);
    size.assignInt(bytes);
    EXPECT_EQ(data.append(), 0);
  }
  // The tag's pairs in order: name (blanks cut) and record number.
  std::vector<std::pair<std::string, uint32_t>> tagPairs() {
    std::vector<std::pair<std::string, uint32_t>> pairs;
    engine::EngineError error;
    engine::CdxEntry entry;
    engine::CdxTag& tag = data.table()->index()->tag(0);
    for (bool more = tag.first(entry, error); more; more = tag.next(entry, error))
      pairs.emplace_back(entry.key.substr(0, entry.key.find_last_not_of(' ') + 1), entry.recNo);
    return pairs;
  }
  // The bytes of the table's file with `extension` as they are now.
  std::string bytes(const char* extension) const {
    const std::vector<uint8_t>* held = files.bytes(core::replaceExtension(path, extension));
    return held ? std::string(held->begin(), held->end()) : std::string();
  }
  void setBytes(const char* extension, const std::string& bytes) {
    files.put(core::replaceExtension(path, extension), std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }

  MemoryFileStore files;
  FaultingFileStore faultingFiles{files};
  RecordingContext rc;
  std::string path = "CD000001.DBF";
  Data4 data;
  Field4 name, size;
  Field4memo note;
};

using Pairs = std::vector<std::pair<std::string, uint32_t>>;

TEST(EngineTableTest, MovesGiveTheirResults) {
  Catalogue t;
  EXPECT_EQ(t.data.top(), Data4::kEof);
  EXPECT_TRUE(t.data.eof());
  EXPECT_TRUE(t.data.bof());
  for (const char* file : {"A", "B", "C"}) t.add(file, 1);
  struct Step {
    const char* what;
    int result;
    long recNo;
    bool eof, bof;
  };
  const Step steps[] = {
      {"top", 0, 1, false, false},
      {"skip 2", 0, 3, false, false},
      {"skip 1", Data4::kEof, 0, true, false},
      {"skip -1", 0, 3, false, false},
      {"skip -5", Data4::kBof, 1, false, true},
      {"go 2", 0, 2, false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    std::string op = s.what;
    int result = op == "top"                ? t.data.top()
                 : op.rfind("skip", 0) == 0 ? t.data.skip(std::stol(op.substr(5)))
                                            : t.data.go(std::stol(op.substr(3)));
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(t.data.recNo(), s.recNo);
    EXPECT_EQ(t.data.eof() != 0, s.eof);
    EXPECT_EQ(t.data.bof() != 0, s.bof);
  }
  EXPECT_TRUE(t.rc.reporter.reports.empty());
}

TEST(EngineTableTest, GoOutsideTheTableAndSkipWithoutRecordAreErrors) {
  struct Case {
    const char* what;
    int code;
    const char* detail;
  };
  const Case cases[] = {{"go 0", -70, "record 0 does not exist"},
                        {"go 4", -70, "record 4 does not exist"},
                        {"skip after appendStart", -910, "Skip must be made from valid record number"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Catalogue t;
    for (const char* file : {"A", "B", "C"}) t.add(file, 1);
    std::string op = c.what;
    if (op.rfind("go ", 0) == 0) {
      EXPECT_EQ(t.data.go(std::stol(op.substr(3))), -1);
    } else {
      t.data.appendStart(0);
      EXPECT_EQ(t.data.skip(1), -1);
    }
    EXPECT_EQ(t.rc.context.errorCode(), c.code);
    ASSERT_EQ(t.rc.reporter.reports.size(), 1u);
    EXPECT_NE(t.rc.reporter.reports[0].find(c.detail), std::string::npos) << t.rc.reporter.reports[0];
    // While the code is negative every operation fails at once, unreported.
    EXPECT_EQ(t.data.top(), -1);
    EXPECT_EQ(t.data.recCount(), -1);
    EXPECT_EQ(t.rc.reporter.reports.size(), 1u);
  }
}

TEST(EngineTableTest, AppendStartKeepsValuesAndAppendBlankBlanks) {
  Catalogue t;
  t.add("FIRST.TXT", 12);
  t.data.appendStart(0);
  t.name.assign("SECOND.TXT");
  t.data.append();
  EXPECT_EQ(t.data.recNo(), 2);
  EXPECT_STREQ(t.size.text(), "      12");
  t.data.appendBlank();
  EXPECT_EQ(t.data.recNo(), 3);
  EXPECT_STREQ(t.name.text(), "            ");
  EXPECT_STREQ(t.size.text(), "        ");
  EXPECT_EQ(t.tagPairs(), (Pairs{{"", 3}, {"FIRST.TXT", 1}, {"SECOND.TXT", 2}}));
}

TEST(EngineTableTest, AssignIntRightAlignsOrFillsWithStars) {
  struct Case {
    long value;
    const char* stored;
  };
  const Case cases[] = {{1234, "    1234"},      {-5, "      -5"},       {99999999, "99999999"},
                        {123456789, "********"}, {-9999999, "-9999999"}, {-10000000, "********"},
                        {0, "       0"},         {9, "       9"},        {10, "      10"},
                        {-1, "      -1"},        {INT_MAX, "********"},  {LONG_MAX, "********"},
                        {LONG_MIN, "********"}};
  Catalogue t;
  t.data.appendBlank();
  for (const Case& c : cases) {
    t.size.assignInt(c.value);
    EXPECT_STREQ(t.size.text(), c.stored) << c.value;
    EXPECT_EQ(t.size.intValue(), std::string(c.stored).find('*') == std::string::npos ? c.value : 0);
  }
}

// A numeric field with decimals takes an integer with zeros after the point.
TEST(EngineTableTest, AssignIntWritesTheDecimalsAsZeros) {
  TempDir dir;
  RecordingContext rc;
  Field4info fields(rc.context);
  fields.add("AMOUNT", 'N', 7, 2);
  Data4 data;
  const std::string path = dir.file("AMOUNTS.DBF");
  ASSERT_EQ(data.create(rc.context, path.c_str(), fields, nullptr), 0);
  Field4 amount;
  amount.init(data, "AMOUNT");
  data.appendBlank();
  const std::pair<long, const char*> cases[] = {{5, "   5.00"},     {-12, " -12.00"},   {1234, "1234.00"},
                                                {12345, "*******"}, {-1234, "*******"}, {0, "   0.00"}};
  for (const auto& [value, stored] : cases) {
    amount.assignInt(value);
    EXPECT_STREQ(amount.text(), stored) << value;
  }
  data.close();
}

TEST(EngineTableTest, ChangingAKeyFieldMovesItsIndexEntry) {
  Catalogue t;
  for (const char* file : {"B", "D", "F"}) t.add(file, 1);
  t.data.go(2);
  t.name.assign("A");
  t.data.go(3);  // leaving record 2 writes it with its new key
  t.name.assign("G");
  t.data.close();
  Data4 again;
  ASSERT_EQ(again.open(t.rc.context, t.path.c_str()), 0);
  t.data = again;
  EXPECT_EQ(t.tagPairs(), (Pairs{{"A", 2}, {"B", 1}, {"G", 3}}));
  EXPECT_TRUE(t.rc.reporter.reports.empty());
}

// The record just appended is not kept a second time as it was written: its
// old key, to be taken out of the tag when it is changed, comes from the
// table, also while the appends are gathered in memory.
TEST(EngineTableTest, ChangingTheRecordJustAppendedMovesItsIndexEntry) {
  for (bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "gathered" : "at once");
    Catalogue t;
    t.data.gatherAppends(gathered);
    for (const char* file : {"B", "D"}) t.add(file, 1);
    t.name.assign("A");
    t.data.go(1);  // leaving record 2 writes it with its new key
    t.add("F", 1);
    t.name.assign("G");  // written by the close
    t.data.close();
    Data4 again;
    ASSERT_EQ(again.open(t.rc.context, t.path.c_str()), 0);
    t.data = again;
    EXPECT_EQ(t.tagPairs(), (Pairs{{"A", 2}, {"B", 1}, {"G", 3}}));
    EXPECT_TRUE(t.rc.reporter.reports.empty());
  }
}

TEST(EngineTableTest, PackRemovesMarkedRecordsAndRebuildsTheTag) {
  Catalogue t;
  for (const char* file : {"E", "D", "C", "B", "A"}) t.add(file, 1);
  for (long recNo : {1, 3, 5}) {
    t.data.go(recNo);
    t.data.deleteRec();
  }
  t.data.go(3);
  t.data.recall();
  t.data.go(1);
  EXPECT_NE(t.data.deleted(), 0);
  EXPECT_EQ(t.data.pack(), 0);
  EXPECT_EQ(t.data.recNo(), 0);
  EXPECT_EQ(t.data.recCount(), 3);
  EXPECT_EQ(t.tagPairs(), (Pairs{{"B", 3}, {"C", 2}, {"D", 1}}));
  EXPECT_EQ(t.data.close(), 0);
  EXPECT_EQ(t.bytes(".DBF").size(), 32u + 4 * 32 + 1 + 3 * 74 + 1);
}

// A packed copy that cannot take the table's place is removed, the report
// says why, and the table stays as it was, marked records included.
TEST(EngineTableTest, APackWhoseCopyCannotBeRenamedSaysWhy) {
  Catalogue t;
  for (const char* file : {"C", "B", "A"}) t.add(file, 1);
  t.data.go(2);
  t.data.deleteRec();
  injectFileFault(FileOperation::Rename, 1, EACCES, "CD000001.DBF");
  EXPECT_NE(t.data.pack(), 0);
  clearFileFaults();
  ASSERT_EQ(t.rc.reporter.reports.size(), 1u);
  EXPECT_NE(
      t.rc.reporter.reports[0].find("the packed copy cannot take the place of the table: Permission denied"),
      std::string::npos)
      << t.rc.reporter.reports[0];
  EXPECT_FALSE(t.files.exists(t.path + "~"));
  t.rc.context.clearError();
  EXPECT_EQ(t.data.close(), 0);
  Data4 again;
  ASSERT_EQ(again.open(t.rc.context, t.path.c_str()), 0);
  EXPECT_EQ(again.recCount(), 3);
  again.go(2);
  EXPECT_NE(again.deleted(), 0);
  again.close();
}

// A pack cut short after its copy took the table's place leaves the header's
// index mark and the old tag; one cut short earlier leaves the copy. The next
// open removes the copy and builds the tag from the packed records.
TEST(EngineTableTest, APackCutShortIsCompletedByTheNextOpen) {
  Catalogue t;
  for (const char* file : {"E", "D", "C", "B", "A"}) t.add(file, 1);
  EXPECT_EQ(t.data.close(), 0);
  const std::string oldIndex = t.bytes(".CDX");
  ASSERT_EQ(t.data.open(t.rc.context, t.path.c_str()), 0);
  for (long recNo : {2, 4}) {
    t.data.go(recNo);
    t.data.deleteRec();
  }
  EXPECT_EQ(t.data.pack(), 0);
  EXPECT_EQ(t.data.close(), 0);
  std::string packed = t.bytes(".DBF");
  EXPECT_EQ(static_cast<unsigned char>(packed[14]), 0);
  t.setBytes(".CDX", oldIndex);
  packed[14] = 1;
  t.setBytes(".DBF", packed);
  t.setBytes(".DBF~", "half a copy");
  ASSERT_EQ(t.data.open(t.rc.context, t.path.c_str()), 0);
  EXPECT_FALSE(t.files.exists(t.path + "~"));
  EXPECT_EQ(t.data.recCount(), 3);
  EXPECT_EQ(t.tagPairs(), (Pairs{{"A", 3}, {"C", 2}, {"E", 1}}));
  EXPECT_EQ(t.data.close(), 0);
  EXPECT_EQ(static_cast<unsigned char>(t.bytes(".DBF")[14]), 0);
  EXPECT_TRUE(t.rc.reporter.reports.empty());
}

// Records read ahead in a forward walk follow the writes made meanwhile.
TEST(EngineTableTest, ARecordWrittenAheadOfAForwardWalkReadsAsWritten) {
  Catalogue t;
  for (const char* file : {"A", "B", "C", "D"}) t.add(file, 1);
  EXPECT_EQ(t.data.close(), 0);
  engine::EngineError error;
  std::unique_ptr<File> file = t.files.open(t.path, File::Mode::ReadWrite, nullptr);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<engine::DbfFile> dbf = engine::DbfFile::open(std::move(file), t.path, error);
  ASSERT_NE(dbf, nullptr);
  std::vector<char> record(dbf->recordLength());
  ASSERT_TRUE(dbf->read(1, record.data(), error));
  std::vector<char> written(record);
  written[1] = 'Z';
  ASSERT_TRUE(dbf->write(3, written.data(), error));
  for (uint32_t recNo : {2u, 3u}) ASSERT_TRUE(dbf->read(recNo, record.data(), error));
  EXPECT_EQ(record, written);
}

// Memo texts of many sizes, one longer than a read-ahead window, read in a
// forward walk by length first, then after a memo appended since the table was opened.
TEST(EngineTableTest, MemosReadForwardByLengthAndAfterAnAppend) {
  auto textOf = [](int i) {
    std::string text(i == 150 ? 70000 : static_cast<size_t>(i * 137 % 3000), ' ');
    for (size_t j = 0; j < text.size(); ++j) text[j] = static_cast<char>('a' + (i + j) % 26);
    return text;
  };
  const int count = 300;
  Catalogue t(true);
  for (int i = 0; i < count; ++i) {
    t.data.appendBlank();
    t.note.assign(textOf(i).data(), textOf(i).size());
  }
  EXPECT_EQ(t.data.close(), 0);
  ASSERT_EQ(t.data.open(t.rc.context, t.path.c_str()), 0);
  Field4memo note;
  note.init(t.data, "NOTE");
  int i = 0;
  for (int moved = t.data.top(); moved == 0; moved = t.data.skip(1), ++i) {
    const size_t length = note.textLength();
    ASSERT_EQ(length, textOf(i).size()) << "record " << i + 1;
    ASSERT_EQ(std::string(note.text(), length), textOf(i)) << "record " << i + 1;
  }
  EXPECT_EQ(i, count);
  t.data.go(1);
  EXPECT_EQ(note.textLength(), 0u);
  t.data.appendBlank();
  note.assign("appended");
  t.data.go(count);
  t.data.skip(1);
  EXPECT_EQ(note.textLength(), 8u);
  EXPECT_STREQ(note.text(), "appended");
  EXPECT_TRUE(t.rc.reporter.reports.empty());
}

TEST(EngineTableTest, MemosWriteAndReadBack) {
  const std::string texts[] = {"",
                               "A",
                               std::string(56, 'x'),
                               std::string(57, 'y'),
                               std::string(600, 'z'),
                               std::string("with\0nul", 8)};
  Catalogue t(true);
  for (const std::string& text : texts) {
    t.data.appendBlank();
    t.note.assign(text.data(), text.size());
  }
  t.data.go(2);
  t.note.assign("replaced");
  EXPECT_EQ(t.data.close(), 0);
  Data4 again;
  ASSERT_EQ(again.open(t.rc.context, t.path.c_str()), 0);
  Field4memo note;
  note.init(again, "NOTE");
  for (long recNo = 1; recNo <= 6; ++recNo) {
    again.go(recNo);
    std::string want = recNo == 2 ? "replaced" : texts[recNo - 1];
    EXPECT_EQ(std::string(note.text(), note.textLength()), want) << recNo;
  }
  std::string fpt = t.bytes(".FPT");
  // Blocks 8 (1 block), 9 (1), 10-11 (2), 12-21 (10), 22 (1), then "replaced" at 23.
  EXPECT_EQ(fpt.substr(0, 4), std::string("\0\0\0\x18", 4));
  EXPECT_EQ(fpt.substr(6, 2), std::string("\0\x40", 2));
}

TEST(EngineTableTest, CreatedFilesHaveTheirExactBytes) {
  Catalogue t;
  t.add("README.TXT", 1234);
  EXPECT_EQ(t.data.close(), 0);
  std::string dbf = t.bytes(".DBF");
  const size_t headerLength = 32 + 4 * 32 + 1;
  ASSERT_EQ(dbf.size(), headerLength + 74 + 1);
  struct Byte {
    size_t offset;
    unsigned char value;
    const char* what;
  };
  const Byte bytes[] = {{0, 0x03, "version"},
                        {4, 1, "count"},
                        {8, headerLength & 0xFF, "hlen"},
                        {10, 74, "record length"},
                        {14, 0, "index mark"},
                        {28, 0x01, "index flag"},
                        {29, 0x01, "code page 437"},
                        {32 + 11, 'C', "type"},
                        {32 + 12, 1, "displacement"},
                        {32 + 32 + 12, 13, "PATH displacement"},
                        {32 + 96 + 11, 'D', "DATE type"},
                        {32 + 96 + 16, 8, "DATE width"},
                        {headerLength - 1, 0x0D, "terminator"},
                        {headerLength, ' ', "deletion byte"},
                        {dbf.size() - 1, 0x1A, "end mark"}};
  for (const Byte& b : bytes) EXPECT_EQ(static_cast<unsigned char>(dbf[b.offset]), b.value) << b.what;
  EXPECT_EQ(dbf.substr(headerLength + 1, 12), "README.TXT  ");
  EXPECT_EQ(dbf.substr(headerLength + 58, 8), "    1234");
}

// The header carries the day of the clock given to the context (year modulo
// 100, month, day): the day of creation, then that of the last write.
TEST(EngineTableTest, TheHeaderIsDatedByTheGivenClock) {
  TempDir dir;
  RecordingContext rc;
  CivilDate day{2031, 7, 9};
  rc.context.setToday([&day] { return day; });
  Field4info fields(rc.context);
  fields.add("NAME", 'C', 12, 0);
  std::string path = dir.file("DATED.DBF");
  Data4 data;
  ASSERT_EQ(data.create(rc.context, path.c_str(), fields, nullptr), 0);
  EXPECT_EQ(readFile(path).substr(1, 3), std::string("\x1F\x07\x09", 3));

  day = CivilDate{2100, 12, 31};
  data.appendStart(0);
  ASSERT_EQ(data.append(), 0);
  ASSERT_EQ(data.close(), 0);
  EXPECT_EQ(readFile(path).substr(1, 3), std::string("\x00\x0C\x1F", 3));
}

TEST(EngineTableTest, CreateOverAnExistingFileFollowsTheSetting) {
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "refusing" : "replacing");
    TempDir dir;
    writeFile(dir.file("T.DBF"), "old contents");
    RecordingContext rc;
    rc.context.setRefuseOverwrite(refuse);
    Field4info fields(rc.context);
    fields.add("NAME", 'C', 10, 0);
    Data4 data;
    EXPECT_EQ(data.create(rc.context, dir.file("T.DBF").c_str(), fields, nullptr), refuse ? -1 : 0);
    EXPECT_EQ(rc.context.errorCode(), refuse ? -20 : 0);
    EXPECT_EQ(rc.reporter.reports.size(), refuse ? 1u : 0u);
    EXPECT_EQ(readFile(dir.file("T.DBF")) == "old contents", refuse);
  }
}

TEST(EngineTableTest, AMissingFileIsCodeSeventyOrAReport) {
  for (bool report : {true, false}) {
    TempDir dir;
    RecordingContext rc;
    rc.context.setReportOpenFailure(report);
    Data4 data;
    EXPECT_EQ(data.open(rc.context, dir.file("NONE").c_str()), -1);
    EXPECT_EQ(rc.context.errorCode(), report ? -70 : 70);
    EXPECT_EQ(rc.reporter.reports.size(), report ? 1u : 0u);
    EXPECT_FALSE(data.isValid());
    if (report) continue;
    Catalogue t;  // a later open starts from 0 again
    t.data.close();
    rc.context.setFiles(t.files);
    EXPECT_EQ(data.open(rc.context, t.path.c_str()), 0);
    EXPECT_EQ(rc.context.errorCode(), 0);
  }
}

TEST(EngineTableTest, FieldNamesCompareUpperCasedAndUnknownNamesReport) {
  Catalogue t;
  Field4 f;
  EXPECT_EQ(f.init(t.data, "path"), 0);
  EXPECT_EQ(f.length(), 45);
  EXPECT_EQ(f.init(t.data, "NOSUCH"), -1);
  EXPECT_FALSE(f.isBound());
  EXPECT_EQ(t.rc.context.errorCode(), -210);
  ASSERT_EQ(t.rc.reporter.reports.size(), 1u);
  EXPECT_NE(t.rc.reporter.reports[0].find("Unrecognized Field Name\r\nNOSUCH\r\n"), std::string::npos);
}

TEST(EngineTableTest, CopiesShareTheTableAndCloseEndsItForAll) {
  Catalogue t;
  t.add("A", 1);
  t.add("B", 2);
  Data4 copy = t.data;
  copy.go(1);
  EXPECT_EQ(t.data.recNo(), 1);
  EXPECT_EQ(t.data.close(), 0);
  EXPECT_FALSE(copy.isValid());
  EXPECT_EQ(copy.recCount(), -1);
}

}  // namespace

// What the data file holds while the table is still open, read from the bytes.
struct OnFile {
  uint32_t count;  // the header's record count
  size_t records;  // whole records the file holds
  std::string record(size_t recNo) const {
    return bytes.substr(headerLength + (recNo - 1) * recordLength, recordLength);
  }
  std::string bytes;
  size_t headerLength, recordLength;
};

OnFile onFile(const std::string& bytes) {
  OnFile f;
  f.bytes = bytes;
  auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(f.bytes[at])); };
  f.count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  f.headerLength = byte(8) | byte(9) << 8;
  f.recordLength = byte(10) | byte(11) << 8;
  f.records = (f.bytes.size() - f.headerLength) / f.recordLength;
  return f;
}

TEST(EngineTableTest, AppendsReachTheFileAtOnceUnlessGathered) {
  for (bool gathered : {false, true}) {
    SCOPED_TRACE(gathered ? "gathered" : "at once");
    Catalogue t(true);
    t.data.gatherAppends(gathered);
    for (const char* file : {"A.TXT", "B.TXT", "C.TXT"}) {
      t.data.appendStart(0);
      t.name.assign(file);
      t.note.assign(file);
      ASSERT_EQ(t.data.append(), 0);
    }
    OnFile f = onFile(t.bytes(".DBF"));
    EXPECT_LE(f.count, f.records);  // never a count beyond the records written
    if (gathered) {
      EXPECT_EQ(f.count, 0u);
    } else {
      ASSERT_EQ(f.count, 3u);
      EXPECT_EQ(f.record(3).substr(1, 5), "C.TXT");
      // The record points at its memo, and the memo is on file as well.
      const std::string fpt = t.bytes(".FPT");
      const size_t block = std::stoul(f.record(3).substr(f.recordLength - 10));
      EXPECT_EQ(fpt.substr(block * 64 + 8, 5), "C.TXT");
    }
    // flush: the changed current record and everything gathered.
    t.size.assignInt(77);
    ASSERT_EQ(t.data.flush(), 0);
    f = onFile(t.bytes(".DBF"));
    ASSERT_EQ(f.count, 3u);
    EXPECT_EQ(f.record(3).substr(58, 8), "      77");
    EXPECT_EQ(t.data.recNo(), 3);
    EXPECT_EQ(t.data.close(), 0);
    EXPECT_TRUE(t.rc.reporter.reports.empty());
  }
}
