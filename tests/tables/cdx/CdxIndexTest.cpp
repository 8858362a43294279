/*
 * Exercises CdxIndex on in-memory files built by the cdxtest helpers. New files are compared byte
 * by byte with sample files from the fixture folder, and bad tag definitions must be refused.
 * Random inserts and removals under several node-size and cache settings are compared with a
 * TagModel, whose inTagOrder and fromSeek give the expected walks. Each tree test edits a tag,
 * then checks it with verify and a full walk. It then flushes and opens a second index on the
 * written bytes. Other tests cover key padding, leaf fill on ordered appends, walks that go on
 * after edits, and rebuilds that reuse their pages.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "CdxTestSupport.h"
#include "tables/cdx/CdxIndex.h"

namespace engine {
namespace {

using namespace cdxtest;

// If the fixture cannot be opened the istreambuf range is empty, so the size asserts in
// expectSameLayout fail instead of the loop reading past the buffer.
Bytes fixture(const std::string& name) {
  std::ifstream in(std::string(QUENNET_FIXTURE_DIR) + "/xbase/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes [0, length) of both files, except the free-list head (4..7) and the
// undocumented bytes 16..23 of the headers at `headers`.
void expectSameLayout(const Bytes& ours, const Bytes& theirs, size_t length, std::vector<size_t> headers) {
  // Both buffers must reach length, so the byte loop below never indexes past either one.
  ASSERT_GE(ours.size(), length);
  ASSERT_GE(theirs.size(), length);
  for (size_t i = 0; i < length; ++i) {
    bool skipped = false;
    // Example: with headers {0, 0x600}, bytes 4..7, 16..23, 0x604..0x607 and 0x610..0x617 are left
    // out of the comparison.
    for (size_t h : headers) skipped |= (i >= h + 4 && i < h + 8) || (i >= h + 16 && i < h + 24);
    if (!skipped) {
      // ASSERT stops at the first differing byte and reports its offset.
      ASSERT_EQ(ours[i], theirs[i]) << "byte " << i;
    }
  }
}

TEST(CdxIndexTest, NewFileLaysOutLikeTheSampleCatalogue) {
  EngineError error;
  CdxTagDefinition definition = tagSpec("FILENAME", 12);
  MemoryIndex m = createIndex({definition}, error);
  ASSERT_TRUE(m.index) << error.details.back();
  EXPECT_EQ(m.file->bytes().size(), 3072u);
  // Only the first 0xA00 bytes are compared, which covers the headers at 0 and 0x600; the file's
  // remaining bytes are checked only through its size.
  expectSameLayout(m.file->bytes(), fixture("CD000041.CDX"), 0xA00, {0, 0x600});
}

TEST(CdxIndexTest, NewFileWithEightTagsMatchesTheSampleDirectory) {
  std::vector<CdxTagDefinition> tags = {tagSpec("NAME", 10),
                                        tagSpec("NAMEDESC", 10, 'C', false, true),
                                        tagSpec("NAMEUNIQ", 10, 'C', true),
                                        tagSpec("ACTIVENAME", 10),
                                        tagSpec("DISKNUM", 8, 'N'),
                                        tagSpec("AMOUNT", 8, 'N'),
                                        tagSpec("ADDED", 8, 'D'),
                                        tagSpec("ACTIVE", 1, 'L')};
  // NAMEDESC, NAMEUNIQ and ACTIVENAME all index the expression NAME; every other tag's expression
  // is its own name.
  for (CdxTagDefinition& t : tags)
    t.expression = t.name == "NAMEDESC" || t.name == "NAMEUNIQ" || t.name == "ACTIVENAME" ? "NAME" : t.name;
  // Tag 3 (ACTIVENAME) is the only one with a filter, so the loop below also checks that a filter
  // is kept in the stored definition.
  tags[3].filter = "ACTIVE";
  EngineError error;
  MemoryIndex m = createIndex(tags, error);
  ASSERT_TRUE(m.index);
  // The expected size is 1536 × 9 = 13824 bytes, as against 3072 for the one-tag file above.
  EXPECT_EQ(m.file->bytes().size(), 1536u * 9);
  // Directory and the first tag header are the same as the sample's.
  expectSameLayout(m.file->bytes(), fixture("LOGNUM.CDX"), 0xA00, {0, 0x600});
  ASSERT_EQ(m.index->tagCount(), 8);
  for (int i = 0; i < 8; ++i) {
    const CdxTagDefinition& got = m.index->tag(i).definition();
    EXPECT_EQ(got.name, tags[size_t(i)].name);
    EXPECT_EQ(got.expression, tags[size_t(i)].expression) << got.name;
    EXPECT_EQ(got.filter, tags[size_t(i)].filter) << got.name;
    EXPECT_EQ(got.unique, tags[size_t(i)].unique) << got.name;
    EXPECT_EQ(got.descending, tags[size_t(i)].descending) << got.name;
  }
}

TEST(CdxIndexTest, CreateRefusesBadTagDefinitions) {
  struct Case {
    const char* name;
    CdxTagDefinition definition;
  };
  // Each case breaks one rule: an empty name, an 11-character name, key length 0 or 241, and type
  // 'M'. Elsewhere, a 10-character name (ACTIVENAME) and key length 240 are accepted.
  const Case kCases[] = {{"empty name", tagSpec("", 10)},
                         {"long name", tagSpec("ELEVENCHARS", 10)},
                         {"zero key length", tagSpec("A", 0)},
                         {"key length 241", tagSpec("A", 241)},
                         {"key type", tagSpec("A", 4, 'M')}};
  for (const Case& c : kCases) {
    EngineError error;
    EXPECT_FALSE(createIndex({c.definition}, error).index) << c.name;
    EXPECT_EQ(error.code, kErrCreate) << c.name;
  }
  EngineError error;
  // A repeated tag name is refused too; here only the missing index is checked, not the error
  // code.
  EXPECT_FALSE(createIndex({tagSpec("A", 4), tagSpec("A", 4)}, error).index);
}

// One tree configuration: entryLimit goes to setNodeEntryLimit and cacheLimit to setCacheLimit.
// The small limits 3 and 5 make nodes split after a few keys.
struct Setting {
  const char* name;
  int entryLimit;
  size_t cacheLimit;
};

const Setting kSettings[] = {
    {"full pages", 0, 8192},
    {"three entries a node", 3, 8192},
    {"five entries a node, tiny cache", 5, 16},
};

// Builds 1 to 5 bytes from five letters, including a blank and a byte above 0x7F, then pads them
// to 6. The small alphabet makes repeated keys and shared prefixes common.
std::string randomKey(std::mt19937& random) {
  static const char kLetters[] = "AB C\x81";
  std::string key;
  size_t length = 1 + random() % 5;
  for (size_t i = 0; i < length; ++i) key += kLetters[random() % 5];
  return padded(key, 6);
}

// verify and walk share one error, so a failure reported by either also fails the last check.
void expectSame(CdxTag& tag, const TagModel& model, const std::string& where) {
  EngineError error;
  EXPECT_TRUE(tag.verify(error)) << where << ": " << (error.details.empty() ? "" : error.details.back());
  EXPECT_EQ(walk(tag, error), model.inTagOrder()) << where;
  EXPECT_FALSE(error.failed()) << where;
}

void expectSeeks(CdxTag& tag, const TagModel& model, const std::string& where) {
  // The prefixes include the empty one, ones no key can start with such as CZ, a full six-byte key
  // of the high byte, and a lone blank.
  for (const char* prefix : {"", "A", "AB", "B ", "C", "CZ", "\x81", "\x81\x81\x81\x81\x81\x81", " "}) {
    EngineError error;
    std::vector<Pair> got;
    CdxEntry entry;
    // Each seek starts a walk that next continues until it returns false; the model's fromSeek
    // gives the pairs expected from that point.
    for (bool more = tag.seek(prefix, entry, error); more; more = tag.next(entry, error)) {
      got.emplace_back(entry.key, entry.recNo);
    }
    EXPECT_EQ(got, model.fromSeek(prefix)) << where << " seek '" << prefix << "'";
  }
}

// Inserts, removals (present and absent pairs), a full emptying and a
// refill, compared with the model all along, for every setting and order.
TEST(CdxIndexTest, TreesFollowTheModel) {
  for (const Setting& setting : kSettings) {
    // Bit 0 of variant selects unique and bit 1 descending, so the four values cover every
    // combination.
    for (int variant = 0; variant < 4; ++variant) {
      bool unique = variant & 1;
      bool descending = variant & 2;
      std::string where =
          std::string(setting.name) + (unique ? " unique" : "") + (descending ? " descending" : "");
      EngineError error;
      MemoryIndex m = createIndex({tagSpec("T", 6, 'C', unique, descending)}, error);
      ASSERT_TRUE(m.index);
      m.index->setNodeEntryLimit(setting.entryLimit);
      m.index->setCacheLimit(setting.cacheLimit);
      CdxTag& tag = m.index->tag(0);
      TagModel model(unique, descending);
      std::mt19937 random(42);
      for (int step = 1; step <= 900; ++step) {
        std::string key = randomKey(random);
        // Steps 1 to 500 always insert; after that, two steps in three remove. A removal takes an
        // existing model pair seven times in eight; otherwise it removes the random pair just
        // drawn, which may be absent.
        uint32_t recNo = 1 + random() % 400;
        bool removing = step > 500 && random() % 3 != 0;
        if (removing && !model.pairs().empty() && random() % 8 != 0) {
          auto it = model.pairs().begin();
          std::advance(it, random() % model.pairs().size());
          key = it->first;
          recNo = it->second;
        }
        // Both calls must report success even for an absent pair on removal or a repeated pair on
        // insert, since random keys and record numbers 1..400 produce both.
        ASSERT_TRUE(removing ? tag.remove(key, recNo, error) : tag.insert(key, recNo, error)) << where;
        removing ? model.remove(key, recNo) : model.insert(key, recNo);
        // Checks at steps 150, 300, … 900, six times per configuration.
        if (step % 150 == 0) expectSame(tag, model, where + " step " + std::to_string(step));
      }
      expectSeeks(tag, model, where);
      ASSERT_TRUE(m.index->flush(error));
      EngineError reopenError;
      // A second index opened on the flushed bytes must hold the same pairs, which shows that
      // flush wrote every changed node.
      MemoryIndex again = openIndex(m.file->bytes(), reopenError);
      ASSERT_TRUE(again.index) << where;
      expectSame(again.index->tag(0), model, where + " reopened");
      // The pairs are copied first because the loop removes them from the model it would otherwise
      // be iterating.
      std::vector<Pair> all(model.pairs().begin(), model.pairs().end());
      for (const Pair& p : all) {
        ASSERT_TRUE(tag.remove(p.first, p.second, error)) << where;
        model.remove(p.first, p.second);
      }
      expectSame(tag, model, where + " emptied");
      // The refill goes to the tag alone and the model is not updated, so only verify checks the
      // result.
      for (uint32_t r = 1; r <= 60; ++r) {
        tag.insert(randomKey(random), r, error);
      }
      EXPECT_TRUE(tag.verify(error)) << where << " refilled";
    }
  }
}

TEST(CdxIndexTest, ShortKeysArePaddedToTheKeyLength) {
  EngineError error;
  MemoryIndex m = createIndex({tagSpec("C", 6), tagSpec("N", 8, 'N')}, error);
  ASSERT_TRUE(m.index->tag(0).insert("AB", 1, error));
  ASSERT_TRUE(m.index->tag(1).insert(std::string("\xC0", 1), 1, error));
  // The character key is padded with blanks and the numeric one with zero bytes, each up to its
  // tag's key length of 6 or 8.
  EXPECT_EQ(walk(m.index->tag(0), error), (std::vector<Pair>{{"AB    ", 1}}));
  EXPECT_EQ(walk(m.index->tag(1), error), (std::vector<Pair>{{std::string("\xC0\0\0\0\0\0\0\0", 8), 1}}));
}

// Keys arriving in order fill each leaf before starting the next.
TEST(CdxIndexTest, AppendsInKeyOrderFillTheLeaves) {
  EngineError error;
  MemoryIndex m = createIndex({tagSpec("FILENAME", 12)}, error);
  CdxTag& tag = m.index->tag(0);
  const int kKeys = 5000;
  for (int i = 1; i <= kKeys; ++i) {
    char name[16];
    // i / 2 gives each name two consecutive record numbers; F0000000.DAT (i = 1) and F0002500.DAT
    // (i = 5000) appear once.
    std::snprintf(name, sizeof name, "F%07d.DAT", i / 2);  // each name twice
    ASSERT_TRUE(tag.insert(padded(name, 12), uint32_t(i), error));
  }
  ASSERT_TRUE(m.index->flush(error));
  EXPECT_TRUE(tag.verify(error));
  // Entries take 3 bytes plus 0 to 5 stored bytes: about 88 per leaf when
  // leaves are filled, half that when they are split down the middle.
  size_t treePages = m.file->bytes().size() / 512 - 5;
  EXPECT_LE(treePages, size_t(kKeys / 80 + 3));
}

TEST(CdxIndexTest, WalkContinuesAfterChangesBetweenSteps) {
  for (bool descending : {false, true}) {
    EngineError error;
    MemoryIndex m = createIndex({tagSpec("T", 4, 'C', false, descending)}, error);
    m.index->setNodeEntryLimit(3);
    CdxTag& tag = m.index->tag(0);
    TagModel model(false, descending);
    // Keys 100, 102, … 178 step by 2, so the odd keys added at the tenth pair lie right beside it.
    for (uint32_t i = 0; i < 40; ++i) {
      std::string key = padded(std::to_string(100 + i * 2), 4);
      tag.insert(key, i + 1, error);
      model.insert(key, i + 1);
    }
    std::vector<Pair> seen;
    CdxEntry entry;
    for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
      seen.emplace_back(entry.key, entry.recNo);
      // The tenth pair is removed and its odd neighbours are inserted; the walk must then go on
      // from where it was.
      if (seen.size() != 10) continue;
      // Remove the current pair, add one on each side of it.
      int current = std::stoi(entry.key);
      tag.remove(entry.key, entry.recNo, error);
      model.remove(entry.key, entry.recNo);
      for (int delta : {-1, 1}) {
        std::string key = padded(std::to_string(current + delta), 4);
        tag.insert(key, 99, error);
        model.insert(key, 99);
      }
    }
    ASSERT_FALSE(error.failed());
    std::vector<Pair> want = model.inTagOrder();
    // Up to the change: what was there; after it: the model from there on.
    std::vector<Pair> after(seen.begin() + 10, seen.end());
    std::vector<Pair> wantAfter;
    for (const Pair& p : want) {
      // Ascending example: the tenth key is 118, and 117 and 119 are added, so the walk must go on
      // 119, 120, …. Descending: the tenth key is 160, and the walk must go on 159, 158, ….
      if (descending ? p.first < seen[9].first : p.first > seen[9].first) wantAfter.push_back(p);
    }
    EXPECT_EQ(after, wantAfter) << (descending ? "descending" : "ascending");
  }
}

TEST(CdxIndexTest, RebuildFillsLeavesAndReusesTheOldPages) {
  for (const Setting& setting : kSettings) {
    for (bool unique : {false, true}) {
      std::string where = std::string(setting.name) + (unique ? " unique" : "");
      EngineError error;
      MemoryIndex m = createIndex({tagSpec("T", 6, 'C', unique)}, error);
      m.index->setNodeEntryLimit(setting.entryLimit);
      m.index->setCacheLimit(setting.cacheLimit);
      CdxTag& tag = m.index->tag(0);
      std::vector<CdxEntry> pairs;
      std::mt19937 random(5);
      // Record numbers run from 3000 down to 1, so rebuild receives pairs out of record order, and
      // the random keys repeat often.
      for (uint32_t r = 3000; r >= 1; --r) pairs.push_back({randomKey(random), r});
      pairs.push_back(pairs.front());  // an exact repeat is kept once
      // A unique tag keeps the lowest record number of each key.
      TagModel lowestFirst(unique, false);
      // Feeding the model in rising record order makes a unique model keep each key's first and
      // lowest record number, whatever order rebuild receives.
      std::vector<CdxEntry> sorted = pairs;
      std::sort(sorted.begin(), sorted.end(),
                [](const CdxEntry& a, const CdxEntry& b) { return a.recNo < b.recNo; });
      for (const CdxEntry& p : sorted) lowestFirst.insert(p.key, p.recNo);
      ASSERT_TRUE(tag.rebuild(pairs, error)) << where;
      expectSame(tag, lowestFirst, where);
      ASSERT_TRUE(m.index->flush(error));
      size_t size = m.file->bytes().size();
      ASSERT_TRUE(tag.rebuild(pairs, error)) << where;
      ASSERT_TRUE(m.index->flush(error));
      // A second rebuild of the same pairs must leave the flushed file size unchanged, so it has
      // to reuse the first tree's pages instead of appending new ones.
      EXPECT_EQ(m.file->bytes().size(), size) << where;
      expectSame(tag, lowestFirst, where + " again");
      // An insert and a remove after the rebuild check that the rebuilt tree accepts ordinary
      // edits.
      ASSERT_TRUE(tag.insert("AAAAAA", 7777, error));
      lowestFirst.insert("AAAAAA", 7777);
      ASSERT_TRUE(tag.remove(sorted[5].key, sorted[5].recNo, error));
      lowestFirst.remove(sorted[5].key, sorted[5].recNo);
      expectSame(tag, lowestFirst, where + " changed after rebuild");
      // A rebuild from no pairs must leave a valid, empty tag.
      ASSERT_TRUE(tag.rebuild({}, error));
      expectSame(tag, TagModel(unique, false), where + " empty");
    }
  }
}

}  // namespace
}  // namespace engine
