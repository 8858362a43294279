// Tags built in one pass when the table is closed (Data4::buildTagsAtClose)
// against the same records indexed key by key: the same pairs in the same
// order in every tag (duplicates in record order, a unique tag's first
// record), also after a record changed while the keys were gathered, and the
// same lines from the independent reader.
#include <gtest/gtest.h>

#include <random>

#include "ReaderSupport.h"
#include "TableTestSupport.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

using namespace tabletest;

namespace {

const char* const kTagNames[] = {"FILENAME", "SIZE", "PATH"};
const bool kNumericTags[] = {false, true, false};

bool createCatalogue(RecordingContext& rc, Data4& data, const std::string& path) {
  Field4info fields(rc.context);
  fields.add("FILENAME", 'C', 12, 0);
  fields.add("PATH", 'C', 45, 0);
  fields.add("SIZE", 'N', 8, 0);
  Tag4info tags(rc.context);
  tags.add("FILENAME", "FILENAME", nullptr, 0, 0);
  tags.add("SIZE", "SIZE", nullptr, 0, 0);
  tags.add("PATH", "PATH", nullptr, 1, 0);  // unique: the first record of each path
  return data.create(rc.context, path.c_str(), fields, &tags) == 0;
}

struct Record {
  std::string name, path;
  long size;
};

std::vector<Record> randomRecords(size_t count, std::mt19937& random) {
  static const char* kStems[] = {"README", "SETUP", "DATA", "IMG_", "X", "\x8E\x99"};
  static const char* kExtensions[] = {".TXT", ".EXE", ".DAT", ""};
  std::vector<Record> records;
  for (size_t i = 0; i < count; ++i) {
    std::string name = kStems[random() % 6];
    if (random() % 2) name += std::to_string(random() % 400);
    name += kExtensions[random() % 4];
    records.push_back(
        {name, "\\D" + std::to_string(random() % 300) + "\\", static_cast<long>(random() % 5000)});
  }
  return records;
}

struct Case {
  const char* name;
  size_t records;
  long changedRecord;  // changed after all appends (0: none)
};

const Case kCases[] = {
    {"no records", 0, 0},
    {"one record", 1, 0},
    {"one page", 20, 0},
    {"three levels", 30000, 0},
    {"a record changed while gathering", 5000, 17},
};

// Writes `records` into a new table at `path`, gathering the keys until the
// close or not, and changes record `changed` (its name and size) at the end.
void writeTable(const std::string& path, const std::vector<Record>& records, bool atClose, long changed) {
  RecordingContext rc;
  Data4 data;
  ASSERT_TRUE(createCatalogue(rc, data, path));
  if (atClose) {
    ASSERT_EQ(data.buildTagsAtClose(), 0);
  }
  Field4 name, dir, size;
  name.init(data, "FILENAME");
  dir.init(data, "PATH");
  size.init(data, "SIZE");
  for (const Record& r : records) {
    data.appendStart(0);
    name.assign(r.name.c_str());
    dir.assign(r.path.c_str());
    size.assignInt(r.size);
    ASSERT_EQ(data.append(), 0);
  }
  if (changed != 0) {
    ASSERT_EQ(data.go(changed), 0);
    name.assign("CHANGED.TXT");
    size.assignInt(4999);
    ASSERT_EQ(data.go(1), 0);
  }
  ASSERT_EQ(data.close(), 0);
  EXPECT_TRUE(rc.reporter.reports.empty()) << path;
}

TEST(TagsAtCloseTest, TagsHoldWhatKeyByKeyInsertsHold) {
  std::mt19937 random(17);
  for (const Case& c : kCases) {
    TempDir dir;
    const std::vector<Record> records = randomRecords(c.records, random);
    writeTable(dir.file("ATCLOSE.DBF"), records, true, c.changedRecord);
    writeTable(dir.file("BYKEY.DBF"), records, false, c.changedRecord);
    RecordingContext rc;
    Data4 atClose, byKey;
    ASSERT_EQ(atClose.open(rc.context, dir.file("ATCLOSE.DBF").c_str()), 0) << c.name;
    ASSERT_EQ(byKey.open(rc.context, dir.file("BYKEY.DBF").c_str()), 0) << c.name;
    for (int t = 0; t < 3; ++t) {
      const std::string where = std::string(c.name) + ", tag " + kTagNames[t];
      engine::CdxTag& built = atClose.table()->index()->tag(t);
      const TagLines lines = engineTagLines(built, kNumericTags[t]);
      EXPECT_EQ(lines, engineTagLines(byKey.table()->index()->tag(t), kNumericTags[t])) << where;
      engine::EngineError error;
      EXPECT_TRUE(built.verify(error)) << where;
      if (c.records > 1000 || c.changedRecord != 0) {
        EXPECT_EQ(indexDump(dir.file("ATCLOSE.CDX"), kTagNames[t], kNumericTags[t]), lines) << where;
      }
    }
    EXPECT_EQ(atClose.close(), 0);
    EXPECT_EQ(byKey.close(), 0);
    if (c.records > 1000) {
      EXPECT_LT(readFile(dir.file("ATCLOSE.CDX")).size(), readFile(dir.file("BYKEY.CDX")).size()) << c.name;
    }
  }
}

// A table that has records already keeps its keys going in one by one.
TEST(TagsAtCloseTest, ATableWithRecordsIsLeftAsItIs) {
  TempDir dir;
  RecordingContext rc;
  Data4 data;
  ASSERT_TRUE(createCatalogue(rc, data, dir.file("HAS.DBF")));
  Field4 name;
  name.init(data, "FILENAME");
  data.appendStart(0);
  name.assign("FIRST.TXT");
  ASSERT_EQ(data.append(), 0);
  EXPECT_EQ(data.buildTagsAtClose(), -1);
  EXPECT_EQ(rc.context.errorCode(), 0);
  data.appendStart(0);
  name.assign("SECOND.TXT");
  ASSERT_EQ(data.append(), 0);
  EXPECT_EQ(engineTagLines(data.table()->index()->tag(0), false), (TagLines{"FIRST.TXT 1", "SECOND.TXT 2"}));
  EXPECT_EQ(data.close(), 0);
}

}  // namespace
