// What the engine writes, the independent readers read the same way:
// dbfread and python3-dbf for every field, deletion mark and memo,
// XBase::Index (index_dump) for every tag's keys in order with record numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include "ReaderSupport.h"
#include "TableTestSupport.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

using namespace tabletest;

namespace {

// One record's values as text, as the test assigns them. deleted says whether the record is marked
// after being appended.
struct Row {
  std::string name, count, amount, born, ok, note;
  bool deleted;
};

// Rows as assigned, in record order: blank, short, long, special values,
// memos of the block-boundary lengths.
std::vector<Row> sampleRows() {
  // Builds 40 rows. The arrays have different lengths (8, 5, 5, 4, 8), so their combinations vary
  // from row to row. For i = 0, 10 and 30, count is -300, 70 and -190.
  std::vector<Row> rows;
  const char* names[] = {"delta", "ALPHA", "beta", "", "ALPHA", "Zulu", "ALPHAALPHA", "a b c"};
  const char* amounts[] = {"     0.00", "  -12.50", "999999.99", "", "     0.01"};
  const char* dates[] = {"19940315", "", "20000229", "19010101", "20380119"};
  const char* oks[] = {"T", "F", " ", "T"};
  const size_t memoLengths[] = {0, 1, 56, 57, 63, 64, 65, 600};
  for (int i = 0; i < 40; ++i) {
    Row row;
    row.name = names[i % 8];
    row.count = std::to_string((i * 37) % 1000 - 300);
    row.amount = amounts[i % 5];
    row.born = dates[i % 5];
    row.ok = oks[i % 4];
    // Filling each memo with the letter 'a' + i % 26 makes memos of the same length differ between
    // rows.
    row.note = std::string(memoLengths[i % 8], static_cast<char>('a' + i % 26));
    // Every eighth row (i % 8 == 7) gets a text with embedded CRLFs instead of its repeated
    // letter.
    if (i % 8 == 7) row.note = "line one\r\nline two\r\n";
    // This marks rows with i = 5, 11, 17, 23, 29 and 35, which are records 6, 12, 18, 24, 30 and
    // 36.
    row.deleted = i % 6 == 5;
    rows.push_back(row);
  }
  return rows;
}

// Cuts the text to width, then pads it with blanks on the right, or on the left when right is set.
// For example, padded("-12", 5, true) gives "  -12", and an empty text gives width blanks. cut is
// never longer than width, so the subtraction cannot wrap.
std::string padded(const std::string& text, size_t width, bool right = false) {
  std::string cut = text.substr(0, width);
  std::string fill(width - cut.size(), ' ');
  return right ? fill + cut : cut + fill;
}

TEST(IndependentReaderTest, AWrittenTableReadsTheSameInEveryReader) {
  TempDir dir;
  RecordingContext rc;
  Field4info fields(rc.context);
  fields.add("NAME", 'C', 10, 0);
  fields.add("COUNT", 'N', 5, 0);
  fields.add("AMOUNT", 'N', 9, 2);
  fields.add("BORN", 'D', 8, 0);
  fields.add("OK", 'L', 1, 0);
  // The memo field is declared with width 10, and the readers are expected to report it as "NOTE M
  // 10 0".
  fields.add("NOTE", 'M', 10, 0);
  Tag4info tags(rc.context);
  tags.add("NAME", "NAME", nullptr, 0, 0);
  tags.add("COUNT", "COUNT", nullptr, 0, 0);
  tags.add("BORN", "BORN", nullptr, 0, 0);
  Data4 data;
  std::string path = dir.file("WRITTEN.DBF");
  ASSERT_EQ(data.create(rc.context, path.c_str(), fields, &tags), 0);
  Field4 name, count, amount, born, ok, note;
  for (auto [field, fieldName] : {std::pair{&name, "NAME"},
                                  {&count, "COUNT"},
                                  {&amount, "AMOUNT"},
                                  {&born, "BORN"},
                                  {&ok, "OK"},
                                  {&note, "NOTE"}})
    field->init(data, fieldName);
  std::vector<Row> rows = sampleRows();
  for (const Row& row : rows) {
    data.appendStart(0);
    name.assign(row.name.c_str());
    count.assignInt(std::stol(row.count));
    // The amount text is stored as given, so it is right-aligned to the field's nine columns
    // first. An empty amount becomes nine blanks.
    amount.assign(padded(row.amount, 9, true).c_str());
    born.assign(row.born.c_str());
    ok.assign(row.ok.c_str());
    note.assign(row.note.data(), row.note.size());
    data.append();
    // The record just appended is still current, so the mark falls on it.
    if (row.deleted) data.deleteRec();
  }
  // Record 4's memo is replaced after all the appends. The readers must then see the new text, not
  // the first one.
  rows[3].note = "replaced memo";
  data.go(4);
  note.assign(rows[3].note.c_str());
  ASSERT_EQ(data.close(), 0);
  ASSERT_TRUE(rc.reporter.reports.empty());

  TableDump read = readerDump(path);
  EXPECT_EQ(read.fields, (std::vector<std::string>{"NAME C 10 0", "COUNT N 5 0", "AMOUNT N 9 2", "BORN D 8 0",
                                                   "OK L 1 0", "NOTE M 10 0"}));
  ASSERT_EQ(read.records.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i + 1));
    const Row& row = rows[i];
    // The expected values pad character and date values on the right and numeric values on the
    // left. The logical value and the memo are compared as assigned.
    DumpedRecord want{row.deleted,
                      {padded(row.name, 10), padded(row.count, 5, true), padded(row.amount, 9, true),
                       padded(row.born, 8), row.ok, row.note}};
    EXPECT_EQ(read.records[i].deleted, want.deleted);
    EXPECT_EQ(read.records[i].values, want.values);
    EXPECT_EQ(read.secondMemos.at(i), row.note);
  }

  // The sort orders pairs by name and then by record number. Equal names like "ALPHA" therefore
  // come in record order, and the empty name comes first. Marked records stay in the tag.
  std::vector<std::pair<std::string, long>> names;
  for (size_t i = 0; i < rows.size(); ++i) names.emplace_back(rows[i].name, static_cast<long>(i + 1));
  std::sort(names.begin(), names.end());
  TagLines wantNames;
  for (const auto& [key, recNo] : names) wantNames.push_back(key + " " + std::to_string(recNo));
  EXPECT_EQ(indexDump(dir.file("WRITTEN.CDX"), "NAME", false), wantNames);

  // The counts are sorted as numbers, not as text, so -300 comes before 70.
  std::vector<std::pair<long, long>> numbers;
  for (size_t i = 0; i < rows.size(); ++i)
    numbers.emplace_back(std::stol(rows[i].count), static_cast<long>(i + 1));
  std::sort(numbers.begin(), numbers.end());
  TagLines wantCounts;
  for (const auto& [value, recNo] : numbers)
    wantCounts.push_back(std::to_string(value) + " " + std::to_string(recNo));
  EXPECT_EQ(indexDump(dir.file("WRITTEN.CDX"), "COUNT", true), wantCounts);

  Data4 again;
  ASSERT_EQ(again.open(rc.context, path.c_str()), 0);
  engine::TableIndex* index = again.table()->index();
  // The third tag, BORN, is compared with the engine's own walk of that tag rather than with a
  // hand-built list.
  EXPECT_EQ(indexDump(dir.file("WRITTEN.CDX"), "BORN", true), engineTagLines(index->tag(2), true));
}

struct FixtureEdit {
  const char* table;
  const char* tag;
  const char* keyField;
  const char* memoField;  // or null
};

// Only the second sample table has a memo field.
const FixtureEdit kEdits[] = {
    {"CD000041.DBF", "FILENAME", "FILENAME", nullptr},
    {"CTL_CDNDX.DBF", "NDXFILE", "NDXFILE", "ROOTDIR"},
};

// Appends, marks, packs and appends again on a copy of a sample table, then
// compares the engine's reading with the readers'.
TEST(IndependentReaderTest, SampleCopiesAfterAppendAndPackAgree) {
  for (const FixtureEdit& e : kEdits) {
    SCOPED_TRACE(e.table);
    TempDir dir;
    std::string path = dir.copyTable(e.table);
    RecordingContext rc;
    Data4 data;
    ASSERT_EQ(data.open(rc.context, path.c_str()), 0);
    Field4 key, memo;
    key.init(data, e.keyField);
    if (e.memoField) memo.init(data, e.memoField);
    // Keys are "NEW<n>.DAT" with n = i * 7919 % 1000, so i = 1 gives 919 and i = 2 gives 838. Each
    // memo is i * 13 % 150 letters 'q', which is empty for i = 0.
    auto appendSome = [&](int from, int count) {
      for (int i = from; i < from + count; ++i) {
        data.appendStart(0);
        key.assign(("NEW" + std::to_string(i * 7919 % 1000) + ".DAT").c_str());
        if (e.memoField) memo.assign(std::string(static_cast<size_t>(i * 13 % 150), 'q').c_str());
        data.append();
      }
    };
    appendSome(0, 30);
    // recCount is read when the list is built, after the 30 appends, so the last record is marked
    // together with records 1, 2, 5, 9 and 10.
    for (long recNo : {1L, 2L, 5L, 9L, 10L, data.recCount()}) {
      data.go(recNo);
      data.deleteRec();
    }
    // This changes record 3's key just before the pack, so the pack has to carry the changed
    // record and its new key.
    data.go(3);
    key.assign("CHANGED.KEY");
    ASSERT_EQ(data.pack(), 0);
    appendSome(30, 20);
    // The pack removed the earlier marks, so this leaves exactly one marked record, which the
    // count_if check below expects.
    data.go(4);
    data.deleteRec();
    ASSERT_EQ(data.close(), 0);
    ASSERT_TRUE(rc.reporter.reports.empty()) << rc.reporter.reports[0];

    ASSERT_EQ(data.open(rc.context, path.c_str()), 0);
    TableDump ours = engineDump(data);
    TableDump theirs = readerDump(path);
    EXPECT_EQ(theirs.fields, ours.fields);
    ASSERT_EQ(theirs.records.size(), ours.records.size());
    for (size_t i = 0; i < ours.records.size(); ++i)
      EXPECT_EQ(theirs.records[i], ours.records[i]) << "record " << i + 1;
    EXPECT_EQ(theirs.secondMemos, ours.secondMemos);
    EXPECT_EQ(std::count_if(ours.records.begin(), ours.records.end(), [](auto& r) { return r.deleted; }), 1);

    // The engine's walk of the tag must match a list built from each record's first value, with
    // trailing blanks cut, sorted by key and then by record number.
    TagLines walked = engineTagLines(*data.table()->index()->findTag(e.tag), false);
    std::vector<std::pair<std::string, size_t>> expected;
    for (size_t i = 0; i < ours.records.size(); ++i) {
      const std::string& k = ours.records[i].values[0];
      expected.emplace_back(k.substr(0, k.find_last_not_of(' ') + 1), i + 1);
    }
    std::sort(expected.begin(), expected.end());
    TagLines wanted;
    for (const auto& [k, recNo] : expected) wanted.push_back(k + " " + std::to_string(recNo));
    EXPECT_EQ(walked, wanted);
    // The index path replaces the last three characters of the table path with "CDX".
    std::string cdx = path.substr(0, path.size() - 3) + "CDX";
    EXPECT_EQ(indexDump(cdx, e.tag, false), wanted);
    data.close();
  }
}

}  // namespace
