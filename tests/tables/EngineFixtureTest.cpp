// The engine reads every sample table: field texts, deletion marks, memos
// (including a memo file with a block no record points to), and every tag of
// every compound index walks in key order with the right record numbers.
#include <gtest/gtest.h>

#include <algorithm>

#include "TableTestSupport.h"
#include "tables/cdx/CdxKey.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Table.h"

using namespace tabletest;

namespace {

// One sample table and the fields compared, in the order of its listing's columns.
struct FixtureCase {
  const char* table;
  std::vector<const char*> fields;
  bool listsDeletion;  // the listing has a deletion column
};

const FixtureCase kFixtures[] = {
    {"CD000041.DBF", {"FILENAME", "PATH", "SIZE", "DATE"}, true},
    {"CD000042.DBF", {"FILENAME", "PATH", "SIZE", "DATE"}, true},
    {"CD000100.DBF", {"FILENAME", "PATH", "SIZE", "DATE"}, false},
    {"LOGNUM.DBF", {"NAME", "ACTIVE", "DISKNUM", "AMOUNT", "ADDED"}, true},
};

TEST(EngineFixtureTest, EveryRecordReadsAsListed) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.table);
    TempDir dir;
    RecordingContext rc;
    Data4 data;
    // Each case opens a copy of the sample in its own temporary directory.
    ASSERT_EQ(data.open(rc.context, dir.copyTable(c.table).c_str()), 0);
    std::vector<ListedRecord> listed = listedRecords(c.table);
    // The listing must hold exactly as many records as the table.
    ASSERT_EQ(data.recCount(), static_cast<long>(listed.size()));
    std::vector<Field4> fields(c.fields.size());
    for (size_t i = 0; i < fields.size(); ++i) ASSERT_EQ(fields[i].init(data, c.fields[i]), 0);
    ASSERT_EQ(data.top(), 0);
    for (const ListedRecord& record : listed) {
      SCOPED_TRACE("record " + std::to_string(record.recNo));
      ASSERT_EQ(data.recNo(), record.recNo);
      // With a deletion column, texts[0] is "*" for a deleted record, and the field texts start at
      // texts[1].
      size_t first = c.listsDeletion ? 1 : 0;
      if (c.listsDeletion) {
        EXPECT_EQ(data.deleted() != 0, record.texts[0] == "*");
      }
      for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i].text(), record.texts[first + i]);
      // Skipping past the last record must leave the table at eof(), checked after the loop.
      data.skip(1);
    }
    EXPECT_TRUE(data.eof());
    EXPECT_EQ(data.close(), 0);
    EXPECT_TRUE(rc.reporter.reports.empty());
  }
}

TEST(EngineFixtureTest, MemosReadAsListedDespiteAnOrphanBlock) {
  TempDir dir;
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, dir.copyTable("CTL_CDNDX.DBF").c_str()), 0);
  Field4 name;
  Field4memo memo;
  ASSERT_EQ(name.init(data, "ndxfile"), 0);
  ASSERT_EQ(memo.init(data, "ROOTDIR"), 0);
  std::vector<ListedRecord> listed = listedRecords("CTL_CDNDX.DBF");
  ASSERT_EQ(listed.size(), 13u);
  ASSERT_EQ(data.recCount(), 13);
  for (const ListedRecord& record : listed) {
    SCOPED_TRACE("record " + std::to_string(record.recNo));
    ASSERT_EQ(data.go(record.recNo), 0);
    // In this listing texts[1] holds the name, texts[2] the memo text and words[0] the memo's
    // length.
    EXPECT_EQ(name.text(), record.texts[1]);
    // The length first, from the memo's block header; then the text.
    const size_t length = memo.textLength();
    EXPECT_EQ(length, std::stoul(record.words.at(0)));
    // The text is taken with the known length so it is compared byte for byte. Asking for the
    // length again after text() must give the same number.
    std::string text(memo.text(), length);
    EXPECT_EQ(text, record.texts[2]);
    EXPECT_EQ(memo.textLength(), length);
  }
  // An assigned text counts before it is written.
  ASSERT_EQ(data.go(3), 0);
  // Four bytes including a NUL are assigned, and all four are counted even though nothing has been
  // written yet.
  memo.assign(std::string("two\0", 4).c_str(), 4);
  EXPECT_EQ(memo.textLength(), 4u);
  EXPECT_TRUE(rc.reporter.reports.empty());
}

// The stored key of one listed field, by the field's type.
std::string keyOf(char type, const std::string& text) {
  // Turns a listed text into the key the index stores, by field type. An empty logical text counts
  // as a blank.
  switch (type) {
    case 'N':
      return engine::CdxKey::numericField(text);
    case 'D':
      return engine::CdxKey::dateField(text);
    case 'L':
      return engine::CdxKey::logicalField(text.empty() ? ' ' : text[0]);
    default:
      return text;
  }
}

struct TagCase {
  const char* table;
  const char* tag;
  size_t column;  // listed text holding the key field (after the deletion mark)
  char type;
  bool unique, descending, activeOnly;
};

const TagCase kTags[] = {
    {"CD000041.DBF", "FILENAME", 1, 'C', false, false, false},
    {"CD000042.DBF", "FILENAME", 1, 'C', false, false, false},
    {"CTL_CDNDX.DBF", "NDXFILE", 1, 'C', false, false, false},
    {"LOGNUM.DBF", "NAME", 1, 'C', false, false, false},
    {"LOGNUM.DBF", "NAMEDESC", 1, 'C', false, true, false},
    {"LOGNUM.DBF", "NAMEUNIQ", 1, 'C', true, false, false},
    {"LOGNUM.DBF", "ACTIVENAME", 1, 'C', false, false, true},
    {"LOGNUM.DBF", "DISKNUM", 3, 'N', false, false, false},
    {"LOGNUM.DBF", "AMOUNT", 4, 'N', false, false, false},
    {"LOGNUM.DBF", "ADDED", 5, 'D', false, false, false},
    {"LOGNUM.DBF", "ACTIVE", 2, 'L', false, false, false},
};

// Builds the walk a tag must give: a (key, record number) pair per listed record, leaving out
// records whose ACTIVE key is not "T" for active-only tags. Pairs are sorted by key, then record
// number. For unique tags only the lowest record number of each key remains, and descending tags
// reverse the whole list. For example, A@2, A@5, B@1 gives [A2, A5, B1], unique [A2, B1],
// descending [B1, A5, A2].
std::vector<std::pair<std::string, uint32_t>> expectedPairs(const TagCase& c) {
  std::vector<std::pair<std::string, uint32_t>> pairs;
  for (const ListedRecord& record : listedRecords(c.table)) {
    if (c.activeOnly && keyOf('L', record.texts[2]) != "T") continue;
    pairs.emplace_back(keyOf(c.type, record.texts[c.column]), static_cast<uint32_t>(record.recNo));
  }
  std::sort(pairs.begin(), pairs.end());
  if (c.unique) {
    auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
    pairs.erase(std::unique(pairs.begin(), pairs.end(), sameKey), pairs.end());
  }
  if (c.descending) std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

TEST(EngineFixtureTest, EveryTagWalksInKeyOrder) {
  for (const TagCase& c : kTags) {
    SCOPED_TRACE(std::string(c.table) + " tag " + c.tag);
    TempDir dir;
    RecordingContext rc;
    Data4 data;
    ASSERT_EQ(data.open(rc.context, dir.copyTable(c.table).c_str()), 0);
    engine::TableIndex* index = data.table()->index();
    ASSERT_NE(index, nullptr);
    engine::CdxTag* tag = nullptr;
    // The tag is found by its definition's name; if two matched, the last would be used.
    for (int i = 0; i < index->tagCount(); ++i)
      if (index->tag(i).definition().name == c.tag) tag = &index->tag(i);
    ASSERT_NE(tag, nullptr);
    engine::EngineError error;
    // When verification fails, the last detail of the error is printed.
    EXPECT_TRUE(tag->verify(error)) << (error.details.empty() ? "" : error.details.back());
    std::vector<std::pair<std::string, uint32_t>> walked;
    engine::CdxEntry entry;
    for (bool more = tag->first(entry, error); more; more = tag->next(entry, error))
      walked.emplace_back(entry.key, entry.recNo);
    // The walk must end by running out of entries, not by an error.
    EXPECT_FALSE(error.failed());
    EXPECT_EQ(walked, expectedPairs(c));
  }
}

TEST(EngineFixtureTest, CatalogueWithThreeLevelIndexVerifies) {
  TempDir dir;
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, dir.copyTable("CD000100.DBF").c_str()), 0);
  engine::EngineError error;
  // This sample's first tag is keyed on texts[0], since its listing has no deletion column. Its
  // walk must match the listing sorted by key and then record number.
  engine::CdxTag& tag = data.table()->index()->tag(0);
  EXPECT_TRUE(tag.verify(error));
  std::vector<ListedRecord> listed = listedRecords("CD000100.DBF");
  std::vector<std::pair<std::string, uint32_t>> expected;
  for (const ListedRecord& r : listed) expected.emplace_back(r.texts[0], static_cast<uint32_t>(r.recNo));
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<std::string, uint32_t>> walked;
  engine::CdxEntry entry;
  for (bool more = tag.first(entry, error); more; more = tag.next(entry, error))
    walked.emplace_back(entry.key, entry.recNo);
  EXPECT_EQ(walked, expected);
}

}  // namespace
