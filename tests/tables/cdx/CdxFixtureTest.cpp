// The sample index files written by another xBase engine: every tag walked
// gives exactly the pairs that the record listings of the samples imply.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "CdxTestSupport.h"
#include "FixtureListings.h"
#include "tables/cdx/CdxKey.h"

namespace engine {
namespace {

using namespace cdxtest;

const std::string kDir = std::string(QUENNET_FIXTURE_DIR) + "/xbase/";

// A missing file gives empty bytes rather than an exception.
Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The listing of each sample table by its name ("CD000041"). The big
// catalogue's own listing names no deletion byte: none is deleted.
const std::map<std::string, std::vector<fixtures::ListedRecord>>& listings() {
  // The listings are read once, on the first call.
  static const std::map<std::string, std::vector<fixtures::ListedRecord>> kListings = [] {
    std::map<std::string, std::vector<fixtures::ListedRecord>> all;
    for (const char* table : {"CD000041", "CD000042", "CD000100", "CTL_CDNDX", "LOGNUM"})
      all[table] = fixtures::listedRecords(std::string(table) + ".DBF");
    // Putting a blank first in each CD000100 record shifts its fields so that texts[1] is the file
    // name, as in the other listings, where texts[0] is the deletion byte.
    for (fixtures::ListedRecord& record : all["CD000100"]) record.texts.insert(record.texts.begin(), " ");
    return all;
  }();
  return kListings;
}

struct TagCase {
  const char* table;
  const char* tag;
  const char* expression;
  const char* filter;
  uint16_t keyLength;
  char keyType;
  size_t field;  // index into ListedRecord::texts (0 is the deletion byte)
  bool unique;
  bool descending;
  bool onlyActive;  // the FOR ACTIVE tag
};

// LOGNUM has eight rows here, one per tag, matching the tagCount check below.
const TagCase kTags[] = {
    {"CD000041", "FILENAME", "FILENAME", "", 12, 'C', 1, false, false, false},
    {"CD000042", "FILENAME", "FILENAME", "", 12, 'C', 1, false, false, false},
    {"CD000100", "FILENAME", "FILENAME", "", 12, 'C', 1, false, false, false},
    {"CTL_CDNDX", "NDXFILE", "NDXFILE", "", 12, 'C', 1, false, false, false},
    {"LOGNUM", "NAME", "NAME", "", 10, 'C', 1, false, false, false},
    {"LOGNUM", "NAMEDESC", "NAME", "", 10, 'C', 1, false, true, false},
    {"LOGNUM", "NAMEUNIQ", "NAME", "", 10, 'C', 1, true, false, false},
    {"LOGNUM", "ACTIVENAME", "NAME", "ACTIVE", 10, 'C', 1, false, false, true},
    {"LOGNUM", "DISKNUM", "DISKNUM", "", 8, 'N', 3, false, false, false},
    {"LOGNUM", "AMOUNT", "AMOUNT", "", 8, 'N', 4, false, false, false},
    {"LOGNUM", "ADDED", "ADDED", "", 8, 'D', 5, false, false, false},
    {"LOGNUM", "ACTIVE", "ACTIVE", "", 1, 'L', 2, false, false, false},
};

// Turns a listed field text into the tag's key bytes by key type. A logical key from empty text
// uses a blank.
std::string keyOf(const TagCase& c, const std::string& text) {
  switch (c.keyType) {
    case 'N':
      return CdxKey::numericField(text);
    case 'D':
      return CdxKey::dateField(text);
    case 'L':
      return CdxKey::logicalField(text.empty() ? ' ' : text[0]);
    default:
      return CdxKey::character(text, c.keyLength);
  }
}

// Records go in listing order and the filtered tag skips any whose ACTIVE text is not "T". The
// model then sorts them ascending or descending and keeps one record per key when unique.
TagModel expectedPairs(const TagCase& c) {
  TagModel model(c.unique, c.descending);
  for (const fixtures::ListedRecord& r :
       listings().at(c.table)) {  // record order: the first record of a key wins
    if (c.onlyActive && r.texts.at(2) != "T") continue;
    model.insert(keyOf(c, r.texts.at(c.field)), r.recNo);
  }
  return model;
}

TEST(CdxFixtureTest, ListingsAreComplete) {
  const size_t kCounts[][2] = {{41, 300}, {42, 293}, {100, 3000}};
  for (const auto& count : kCounts) {
    char name[16];
    // For example, 41 gives "CD000041".
    std::snprintf(name, sizeof name, "CD%06zu", count[0]);
    EXPECT_EQ(listings().at(name).size(), count[1]) << name;
  }
  EXPECT_EQ(listings().at("LOGNUM").size(), 12u);
  EXPECT_EQ(listings().at("CTL_CDNDX").size(), 13u);
  // The 15th record's name starts with a byte above 0x7F and is 12 bytes long, checking that such
  // bytes and the padding come through the listing unchanged.
  EXPECT_EQ(listings().at("CD000041")[14].texts[1],
            "\x81"
            "BER.TXT    ");
}

TEST(CdxFixtureTest, EveryTagWalksInTheListedOrder) {
  std::map<std::string, MemoryIndex> files;
  for (const TagCase& c : kTags) {
    std::string where = std::string(c.table) + " " + c.tag;
    EngineError error;
    // Each index file is opened once and kept for all of its tags. The table name stands as the
    // file name in error details.
    if (!files.count(c.table)) files[c.table] = openIndex(readFile(kDir + c.table + ".CDX"), error, c.table);
    ASSERT_TRUE(files[c.table].index) << where << ": " << (error.details.empty() ? "" : error.details.back());
    CdxTag* tag = files[c.table].index->findTag(c.tag);
    ASSERT_NE(tag, nullptr) << where;
    EXPECT_EQ(tag->definition().expression, c.expression) << where;
    EXPECT_EQ(tag->definition().filter, c.filter) << where;
    EXPECT_EQ(tag->definition().keyLength, c.keyLength) << where;
    EXPECT_EQ(tag->definition().unique, c.unique) << where;
    EXPECT_EQ(tag->definition().descending, c.descending) << where;
    // The key type is set before the walk, since the expected keys in keyOf are built by type.
    ASSERT_TRUE(tag->setKeyType(c.keyType, error));
    TagModel model = expectedPairs(c);
    EXPECT_EQ(walk(*tag, error), model.inTagOrder()) << where;
    EXPECT_TRUE(tag->verify(error)) << where << ": " << (error.details.empty() ? "" : error.details.back());
  }
  EXPECT_EQ(files["LOGNUM"].index->tagCount(), 8);
}

// Seeks by file-name prefix over the three-level sample, and changes to it
// that keep it sound.
TEST(CdxFixtureTest, SeeksAndChangesOnTheThreeLevelSample) {
  // kTags[2] is the FILENAME tag of CD000100.
  const TagCase& c = kTags[2];
  EngineError error;
  MemoryIndex m = openIndex(readFile(kDir + "CD000100.CDX"), error, "CD000100");
  CdxTag& tag = *m.index->findTag("FILENAME");
  TagModel model = expectedPairs(c);
  for (const char* prefix : {"DATA0", "DATA1199", "IMG_0", "README.TXT", "CHAP", "ZZZ", "\x81", "\xFF"}) {
    std::vector<Pair> want = model.fromSeek(prefix);
    CdxEntry entry;
    bool found = tag.seek(prefix, entry, error);
    // A prefix is found exactly when the model has a pair from it onwards, and the first pair must
    // match. "ZZZ" and "\xFF" check seeks near or past the end of the keys.
    ASSERT_EQ(found, !want.empty()) << prefix;
    if (found) {
      EXPECT_EQ(Pair(entry.key, entry.recNo), want.front()) << prefix;
    }
  }
  // Removes records 1, 4, and so on up to 2998: 1000 removals spread over the whole tree.
  for (uint32_t r = 1; r <= 3000; r += 3) {
    const fixtures::ListedRecord& record = listings().at(c.table)[r - 1];
    ASSERT_TRUE(tag.remove(keyOf(c, record.texts[1]), r, error));
    model.remove(keyOf(c, record.texts[1]), r);
  }
  for (uint32_t r = 3001; r <= 3500; ++r) {
    // 7919 shares no factor with 1000, so 500 consecutive records give 500 different keys. For
    // example, record 3001 gives 3001*7919 = 23764919, so the key is "NEW919".
    std::string key = padded("NEW" + std::to_string(r * 7919 % 1000), 12);
    ASSERT_TRUE(tag.insert(key, r, error));
    model.insert(key, r);
  }
  EXPECT_TRUE(tag.verify(error)) << (error.details.empty() ? "" : error.details.back());
  EXPECT_EQ(walk(tag, error), model.inTagOrder());
}

}  // namespace
}  // namespace engine
