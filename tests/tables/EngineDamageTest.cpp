// Damaged files: a good table is written, exactly one thing is broken, and
// the engine answers with its error report (never a crash). Each case names
// the code and the last detail line of the report.
#include <gtest/gtest.h>

#include <functional>

#include "TableTestSupport.h"
#include "tables/cdx/CdxIndex.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

using namespace tabletest;

namespace {

// 97 bytes: the 32-byte table header, one 32-byte descriptor for each of the two fields, and one
// terminator byte.
constexpr size_t kHeaderLength = 32 + 2 * 32 + 1;  // NAME C(10), NOTE M
// 21 bytes: the deletion byte, NAME's 10 characters and NOTE's 10-character memo block number.
// This is the 21 the "record length" case expects in its report.
constexpr size_t kRecordLength = 1 + 10 + 10;

// T.DBF with NAME C(10) and NOTE M, tag NAME, and three records whose memos
// are "first" (block 8), "" and a 100-byte text (blocks 9-10).
std::string writeGoodTable(const TempDir& dir) {
  // The recording context collects reports, so the closing check proves the good table was written
  // without any.
  RecordingContext rc;
  Field4info fields(rc.context);
  fields.add("NAME", 'C', 10, 0);
  fields.add("NOTE", 'M', 10, 0);
  Tag4info tags(rc.context);
  tags.add("NAME", "NAME", nullptr, 0, 0);
  Data4 data;
  std::string path = dir.file("T.DBF");
  data.create(rc.context, path.c_str(), fields, &tags);
  Field4 name, note;
  name.init(data, "NAME");
  note.init(data, "NOTE");
  // A null entry selects the 100-character memo for the third record.
  const char* memos[] = {"first", "", nullptr};
  std::string longMemo(100, 'm');
  for (int i = 0; i < 3; ++i) {
    // Each record is built between appendStart(0) and append(), with both fields assigned in
    // between.
    data.appendStart(0);
    name.assign(("R" + std::to_string(i + 1)).c_str());
    note.assign(memos[i] ? memos[i] : longMemo.c_str());
    data.append();
  }
  data.close();
  EXPECT_TRUE(rc.reporter.reports.empty());
  return path;
}

// Byte offset of a record in T.DBF, e.g. record 1 at 97 and record 3 at 97 + 2 * 21 = 139. The
// cases add 11 to skip the deletion byte and NAME and reach NOTE's block number.
size_t recordOffset(int recNo) { return kHeaderLength + static_cast<size_t>(recNo - 1) * kRecordLength; }

// One way to break the good table: `damage` changes a single thing in the fresh files, `code` is
// the errorCode expected afterwards, and `detail` is the report line that must come just before
// "Press a key ...".
struct DamageCase {
  const char* what;
  std::function<void(const TempDir&)> damage;
  int recNoToRead;  // 0: the open fails; else the memo of that record is read
  int code;
  std::string detail;
};

// Table header faults give -200, memo faults -340, and a missing memo file -70. The patched
// offsets are 4-byte fields of the header (8 header length, 10 record length), the type byte at 11
// in the first descriptor, and the width byte at 16 in the second. The two shrink sizes cut the
// 100-byte memo at block 9: 9 * 64 + 8 + 50 keeps 50 of its bytes, while 9 * 64 + 4 cuts into the
// block's own header.
const DamageCase kCases[] = {
    {"a text file", [](const TempDir& d) { writeFile(d.file("T.DBF"), std::string(64, 'h')); }, 0, -200,
     "unknown version byte 0x68"},
    {"a file shorter than a header", [](const TempDir& d) { shrinkFile(d.file("T.DBF"), 20); }, 0, -200,
     "the file is shorter than a table header"},
    {"header length past the end", [](const TempDir& d) { setBytes(d.file("T.DBF"), 8, "\xFF\x7F"); }, 0,
     -200, "header length 32767 lies past the end of the file"},
    {"header length with no room for a field",
     [](const TempDir& d) { setBytes(d.file("T.DBF"), 8, "\x30\x00"); }, 0, -200,
     "header length 48 leaves no room for a field"},
    {"record length not the fields' sum", [](const TempDir& d) { setByte(d.file("T.DBF"), 10, 22); }, 0, -200,
     "record length 22 does not match the fields (21)"},
    {"descriptor terminator lost", [](const TempDir& d) { setByte(d.file("T.DBF"), kHeaderLength - 1, 'X'); },
     0, -200, "the field descriptors have no terminator"},
    {"unknown field type", [](const TempDir& d) { setByte(d.file("T.DBF"), 32 + 11, 'Z'); }, 0, -200,
     "field 1 NAME has an unknown type"},
    {"memo field of the wrong width", [](const TempDir& d) { setByte(d.file("T.DBF"), 64 + 16, 9); }, 0, -200,
     "field 2 NOTE is a memo field but not 10 bytes long"},
    {"memo block size 0", [](const TempDir& d) { setBytes(d.file("T.FPT"), 6, std::string(2, '\0')); }, 0,
     -340, "the block size is 0"},
    {"memo file missing", [](const TempDir& d) { std::filesystem::remove(d.file("T.FPT")); }, 0, -70,
     "the memo file cannot be opened: No such file or directory"},
    {"memo pointer past the end of the memo file",
     [](const TempDir& d) { setBytes(d.file("T.DBF"), recordOffset(1) + 11, "      4000"); }, 1, -340,
     "memo block 4000 lies past the last memo"},
    {"memo pointer into the header",
     [](const TempDir& d) { setBytes(d.file("T.DBF"), recordOffset(1) + 11, "         3"); }, 1, -340,
     "memo block 3 lies inside the header"},
    {"memo pointer that is no number",
     [](const TempDir& d) { setBytes(d.file("T.DBF"), recordOffset(1) + 11, "     12x45"); }, 1, -340,
     "memo field NOTE holds no block number"},
    {"truncated memo", [](const TempDir& d) { shrinkFile(d.file("T.FPT"), 9 * 64 + 8 + 50); }, 3, -340,
     "memo block 9 is cut short by the end of the file"},
    {"memo header that runs past the file", [](const TempDir& d) { shrinkFile(d.file("T.FPT"), 9 * 64 + 4); },
     3, -340, "memo block 9 lies past the end of the file"},
};

// Opens the damaged table and, when the case reads a memo, reads it through
// text() or, with `byLength`, through textLength() alone.
void openAndRead(const DamageCase& c, const std::string& path, bool byLength, RecordingContext& rc) {
  Data4 data;
  int opened = data.open(rc.context, path.c_str());
  // Cases that read no memo expect the open itself to fail with -1 and leave the table invalid.
  if (c.recNoToRead == 0) {
    EXPECT_EQ(opened, -1);
    EXPECT_FALSE(data.isValid());
    return;
  }
  ASSERT_EQ(opened, 0);
  Field4memo note;
  note.init(data, "NOTE");
  data.go(c.recNoToRead);
  // Either way of reading the damaged memo must yield nothing and still raise the report.
  // textLength() is checked alone so its own path is exercised without text().
  if (byLength)
    EXPECT_EQ(note.textLength(), 0u);
  else
    EXPECT_STREQ(note.text(), "");
}

TEST(EngineDamageTest, EachDamageGivesItsReport) {
  for (const DamageCase& c : kCases) {
    for (bool byLength : {false, true}) {
      // The length variant only applies to cases that reach a memo.
      if (byLength && c.recNoToRead == 0) continue;
      SCOPED_TRACE(std::string(c.what) + (byLength ? ", memo length asked" : ""));
      TempDir dir;
      // Every run writes a new good table in a new directory, so each damage meets an otherwise
      // intact table.
      std::string path = writeGoodTable(dir);
      c.damage(dir);
      RecordingContext rc;
      openAndRead(c, path, byLength, rc);
      EXPECT_EQ(rc.context.errorCode(), c.code);
      ASSERT_EQ(rc.reporter.reports.size(), 1u);
      const std::string& report = rc.reporter.reports[0];
      // The detail is matched between line breaks and before the prompt, so it must be the
      // report's last detail line.
      EXPECT_NE(report.find("\r\n" + c.detail + "\r\nPress a key ..."), std::string::npos) << report;
    }
  }
}

TEST(EngineDamageTest, ACountBeyondTheFileKeepsTheWholeRecords) {
  TempDir dir;
  std::string path = writeGoodTable(dir);
  // A header count of 16 for a file holding three records: the open keeps the three whole records
  // and reports nothing.
  setBytes(path, 4, std::string("\x10\x00\x00\x00", 4));
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, path.c_str()), 0);
  EXPECT_EQ(data.recCount(), 3);
  EXPECT_TRUE(rc.reporter.reports.empty());
}

TEST(EngineDamageTest, ABrokenIndexNodeIsReportedNotFollowed) {
  TempDir dir;
  std::string path = writeGoodTable(dir);
  // The tag's root leaf is the fourth page of a new one-tag index; give it
  // a key count its page cannot hold.
  setBytes(dir.file("T.CDX"), 0xA00 + 2, "\xFF\x7F");
  RecordingContext rc;
  Data4 data;
  // The broken node may already stop the open, or else the append that must update the tag reaches
  // it. Either way error -310 and a single report naming T.CDX are expected.
  if (data.open(rc.context, path.c_str()) == 0) {
    Field4 name;
    name.init(data, "NAME");
    data.appendStart(0);
    name.assign("R4");
    data.append();
  }
  EXPECT_EQ(rc.context.errorCode(), -310);
  ASSERT_EQ(rc.reporter.reports.size(), 1u);
  EXPECT_NE(rc.reporter.reports[0].find("T.CDX"), std::string::npos) << rc.reporter.reports[0];
}

TEST(EngineDamageTest, AnIndexExpressionOutsideTheEngineStopsTheOpen) {
  TempDir dir;
  std::string path = writeGoodTable(dir);
  engine::EngineError error;
  engine::CdxTagDefinition definition;
  definition.name = "PART";
  definition.expression = "SUBSTR(NAME,1,3)";
  definition.keyLength = 3;
  // T.CDX is rewritten with one tag on SUBSTR(NAME,1,3); opening the table then fails with -400
  // and names the tag.
  ASSERT_NE(engine::CdxIndex::create(dir.file("T.CDX"), {definition}, error), nullptr);
  RecordingContext rc;
  Data4 data;
  EXPECT_EQ(data.open(rc.context, path.c_str()), -1);
  EXPECT_FALSE(data.isValid());
  EXPECT_EQ(rc.context.errorCode(), -400);
  ASSERT_EQ(rc.reporter.reports.size(), 1u);
  EXPECT_NE(rc.reporter.reports[0].find("tag PART: unsupported function SUBSTR or argument type"),
            std::string::npos)
      << rc.reporter.reports[0];
}

}  // namespace
