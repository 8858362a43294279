// The one-pass build of a tag from packed pairs: the radix sort against a
// plain sort, the built tree against the model (order of duplicates
// included), and the shape of the tree: every node but the last of its level
// holds as much as fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "CdxTestSupport.h"
#include "tables/cdx/CdxHeader.h"
#include "tables/cdx/CdxNode.h"
#include "tables/cdx/CdxPairBuffer.h"

namespace engine {
namespace {

using namespace cdxtest;

// Joins every detail line with "; " so that a failed expectation shows the whole error on one
// line; an error with no details gives an empty string.
std::string errorText(const EngineError& error) {
  std::string text;
  for (const std::string& line : error.details) text += line + "; ";
  return text;
}

// Copies the buffer's pairs out by position, in the order the buffer holds them after sort, so
// they can be compared with a plain vector.
std::vector<Pair> contents(const CdxPairBuffer& buffer) {
  std::vector<Pair> out;
  for (size_t i = 0; i < buffer.size(); ++i) out.emplace_back(std::string(buffer.key(i)), buffer.recNo(i));
  return out;
}

// What sorting must give: pairs in (key, record) order, each once; with
// `unique` the lowest record of each key.
std::vector<Pair> expectedOrder(std::vector<Pair> pairs, size_t keyLength, char pad, bool unique) {
  // Each key is first cut or padded to keyLength. With length 3, "ABCD" becomes "ABC" and "AB"
  // becomes "AB ", so record 1 ("ABCD") and record 2 ("ABC") end up with the same key and are
  // ordered by record.
  for (Pair& p : pairs) p.first = padded(p.first.substr(0, keyLength), keyLength, pad);
  // std::string compares its chars as unsigned bytes, so this order puts bytes above 0x7F after
  // letters. Pairs with equal keys are ordered by record number.
  std::sort(pairs.begin(), pairs.end());
  // After the sort, identical pairs sit side by side and only one is kept. For example,
  // {A,3},{A,3},{A,1},{A,3} becomes {A,1},{A,3}.
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  // Within a key the records are already ascending, so keeping the first of each run keeps the
  // lowest record. For example, B5,A9,B2,A4,C1 gives A4,B2,C1.
  if (unique) {
    pairs.erase(std::unique(pairs.begin(), pairs.end(),
                            [](const Pair& a, const Pair& b) { return a.first == b.first; }),
                pairs.end());
  }
  return pairs;
}

// The pairs are added to the buffer in the listed order, so the order written here is the record
// order the sort has to undo.
struct SortCase {
  const char* name;
  uint16_t keyLength;
  char pad;
  bool unique;
  std::vector<Pair> pairs;  // in the order added
};

// In "record numbers across bytes" each number differs from the others in a different byte of its
// four, so the result 1, 0x100, 0x10000, 0x1000000 needs all four bytes compared. In the blank
// case, "A" and "A " both pad to "A  ", which sorts before "A!" because a blank is below '!'; the
// result is records 2, 3, then 1. With zero padding, "" becomes three zero bytes and sorts before
// "\x01".
const SortCase kSortCases[] = {
    {"nothing", 4, ' ', false, {}},
    {"one pair", 4, ' ', false, {{"B", 7}}},
    {"reversed keys", 4, ' ', false, {{"D", 1}, {"C", 2}, {"B", 3}, {"A", 4}}},
    {"duplicates keep record order", 4, ' ', false, {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}, {"B", 5}}},
    {"records added out of order", 4, ' ', false, {{"B", 9}, {"B", 2}, {"A", 300}, {"B", 70000}, {"B", 5}}},
    {"record numbers across bytes",
     2,
     ' ',
     false,
     {{"K", 0x01000000}, {"K", 0x00010000}, {"K", 0x100}, {"K", 1}}},
    {"a pair added twice is kept once", 4, ' ', false, {{"A", 3}, {"A", 3}, {"A", 1}, {"A", 3}}},
    {"bytes above 0x7F sort after letters", 2, ' ', false, {{"\x80", 1}, {"Z", 2}, {"\xFF", 3}, {"a", 4}}},
    {"longer keys are cut, shorter padded", 3, ' ', false, {{"ABCD", 1}, {"ABC", 2}, {"AB", 3}, {"ABCE", 4}}},
    {"blank sorts before any printable byte", 3, ' ', false, {{"A!", 1}, {"A", 2}, {"A ", 3}}},
    {"numeric keys padded with zero bytes", 3, '\0', false, {{std::string("\x01", 1), 2}, {"", 1}}},
    {"unique keeps the lowest record", 4, ' ', true, {{"B", 5}, {"A", 9}, {"B", 2}, {"A", 4}, {"C", 1}}},
    {"unique with records in order", 4, ' ', true, {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}}},
};

// Each case is added, sorted and compared with the plain sort of the same pairs.
TEST(CdxPairBufferTest, SortingGivesTheTagOrder) {
  for (const SortCase& c : kSortCases) {
    CdxPairBuffer buffer(c.keyLength, c.pad);
    for (const Pair& p : c.pairs) buffer.add(p.first, p.second);
    buffer.sort(c.unique);
    EXPECT_EQ(contents(buffer), expectedOrder(c.pairs, c.keyLength, c.pad, c.unique)) << c.name;
  }
}

// Names are a stem, an optional number below 500 and an extension. Few stems give many repeated
// keys, and the longest names, such as "INSTALL499.JPG" at 14 bytes, are longer than 12, so
// cutting is exercised.
std::string randomName(std::mt19937& random) {
  static const char* kStems[] = {"README", "SETUP", "DATA", "IMG_", "CHAP", "X", "INSTALL", "\x8E\x99"};
  static const char* kExtensions[] = {".TXT", ".EXE", ".DAT", ".JPG", ""};
  std::string name = kStems[random() % 8];
  if (random() % 2) name += std::to_string(random() % 500);
  return name + kExtensions[random() % 5];
}

// Covers all four mixes of record order and uniqueness, each with 20000 pairs against the model
// sort.
TEST(CdxPairBufferTest, ManyRandomPairsSortAsAPlainSortDoes) {
  std::mt19937 random(7);
  for (bool inRecordOrder : {true, false}) {
    for (bool unique : {false, true}) {
      CdxPairBuffer buffer(12, ' ');
      std::vector<Pair> added;
      for (uint32_t r = 1; r <= 20000; ++r) {
        // Shuffled record numbers can repeat and can be 0, so identical pairs and a key's records
        // out of order both occur.
        const uint32_t recNo = inRecordOrder ? r : static_cast<uint32_t>(random() % 100000);
        added.emplace_back(randomName(random), recNo);
        buffer.add(added.back().first, recNo);
      }
      buffer.sort(unique);
      EXPECT_EQ(contents(buffer), expectedOrder(added, 12, ' ', unique))
          << (inRecordOrder ? "in record order" : "records shuffled") << (unique ? ", unique" : "");
    }
  }
}

struct BuildSetting {
  const char* name;
  int entryLimit;
  uint32_t firstRecNo;  // past 65535 the leaves need wider entries
};

// A first record of 1u << 24 (16777216) makes every record number need at least three bytes. 70000
// is just past 65535, and its limit of 5 entries a node gives deep trees from few pairs.
const BuildSetting kBuildSettings[] = {
    {"full pages", 0, 1},
    {"full pages, large record numbers", 0, 1u << 24},
    {"three entries a node", 3, 1},
    {"five entries a node", 5, 70000},
};

// Builds tag 0 of `m` from `added` in one pass and returns the model of it.
TagModel buildFrom(MemoryIndex& m, const std::vector<Pair>& added, bool unique, EngineError& error) {
  // The buffer takes its key length from the tag's definition. buildSorted refuses a buffer of
  // another length, as the last test shows.
  CdxPairBuffer buffer(m.index->tag(0).definition().keyLength, ' ');
  // The model is an ascending tag given the same pairs in the same order, so for a unique tag its
  // first record of a key is the lowest one, as in the sorted buffer.
  TagModel model(unique, false);
  for (const Pair& p : added) {
    buffer.add(p.first, p.second);
    model.insert(p.first, p.second);
  }
  buffer.sort(unique);
  // This is EXPECT rather than ASSERT, so the caller still compares the walk with the returned
  // model.
  EXPECT_TRUE(m.index->tag(0).buildSorted(buffer, error)) << errorText(error);
  return model;
}

// Keys are cut and padded to 12 bytes, and records run consecutively from firstRecNo, so the add
// order is also the record order.
std::vector<Pair> randomPairs(size_t count, uint32_t firstRecNo, std::mt19937& random) {
  std::vector<Pair> added;
  for (size_t i = 0; i < count; ++i)
    added.emplace_back(padded(randomName(random).substr(0, 12), 12), firstRecNo + i);
  return added;
}

// Every setting is tried with 0, 1, 2, 40 and 3000 pairs, unique and not. The built tag is walked
// and verified, then flushed, reopened from the file bytes, walked again and given one more
// insert.
TEST(CdxBulkBuildTest, TreesHoldTheModelsPairsInOrder) {
  std::mt19937 random(3);
  for (const BuildSetting& setting : kBuildSettings) {
    for (size_t count : {0u, 1u, 2u, 40u, 3000u}) {
      for (bool unique : {false, true}) {
        const std::string where =
            std::string(setting.name) + ", " + std::to_string(count) + " pairs" + (unique ? ", unique" : "");
        EngineError error;
        MemoryIndex m = createIndex({tagSpec("FILENAME", 12, 'C', unique)}, error);
        ASSERT_TRUE(m.index);
        m.index->setNodeEntryLimit(setting.entryLimit);
        const TagModel model = buildFrom(m, randomPairs(count, setting.firstRecNo, random), unique, error);
        EXPECT_EQ(walk(m.index->tag(0), error), model.inTagOrder()) << where;
        EXPECT_TRUE(m.index->tag(0).verify(error)) << where << ": " << errorText(error);
        ASSERT_TRUE(m.index->flush(error)) << where;
        EngineError reopenError;
        // Reopening from the flushed bytes shows that the tree was written to the file and does
        // not live only in memory.
        MemoryIndex again = openIndex(m.file->bytes(), reopenError);
        ASSERT_TRUE(again.index) << where;
        EXPECT_EQ(walk(again.index->tag(0), reopenError), model.inTagOrder()) << where << " reopened";
        // The built tree takes inserts and removals as any other.
        ASSERT_TRUE(again.index->tag(0).insert(padded("AAA", 12), 5, reopenError)) << where;
        EXPECT_TRUE(again.index->tag(0).verify(reopenError)) << where << ": " << errorText(reopenError);
      }
    }
  }
}

// The nodes of each level, left to right, read from the file.
std::vector<std::vector<CdxNode>> levels(const Bytes& file, uint32_t root) {
  // Each level is read by following right links from its leftmost node. The leftmost node's first
  // child starts the next level down. At a leaf level `below` stays kNoSibling, which ends the
  // loop. Any page that fails to decode returns an empty result, which makes the caller's
  // ASSERT_GE fail.
  std::vector<std::vector<CdxNode>> out;
  int32_t first = static_cast<int32_t>(root);
  while (first != CdxNode::kNoSibling) {
    out.emplace_back();
    int32_t below = CdxNode::kNoSibling;
    for (int32_t at = first; at != CdxNode::kNoSibling;) {
      CdxNode node(12, ' ', true);
      std::string problem;
      if (!CdxNode::decode(file.data() + at, 12, ' ', node, problem)) return {};
      if (at == first && !node.isLeaf()) below = static_cast<int32_t>(node.child(0));
      at = node.right();
      out.back().push_back(std::move(node));
    }
    first = below;
  }
  return out;
}

// The only tag's header follows the directory's header and its root leaf.
uint32_t rootOf(const Bytes& file) {
  // The tag's header comes after the directory header and the directory's one page. Its root
  // offset is read as four little-endian bytes.
  const uint8_t* header = file.data() + CdxHeader::kSize + CdxNode::kPageSize + CdxHeader::kRootOffset;
  return uint32_t(header[0]) | uint32_t(header[1]) << 8 | uint32_t(header[2]) << 16 |
         uint32_t(header[3]) << 24;
}

// With 20000 pairs the tree has at least two levels and one root. For every node except the last
// of its level, appending the next node's first entry must not fit; otherwise the build started a
// new node while this one still had room.
TEST(CdxBulkBuildTest, EveryNodeButTheLastOfItsLevelIsFull) {
  std::mt19937 random(5);
  for (const BuildSetting& setting : kBuildSettings) {
    EngineError error;
    MemoryIndex m = createIndex({tagSpec("FILENAME", 12)}, error);
    ASSERT_TRUE(m.index);
    m.index->setNodeEntryLimit(setting.entryLimit);
    buildFrom(m, randomPairs(20000, setting.firstRecNo, random), false, error);
    ASSERT_TRUE(m.index->flush(error));
    const std::vector<std::vector<CdxNode>> tree = levels(m.file->bytes(), rootOf(m.file->bytes()));
    ASSERT_GE(tree.size(), 2u) << setting.name;
    EXPECT_EQ(tree.front().size(), 1u) << setting.name << ": the root level";
    for (size_t level = 0; level < tree.size(); ++level) {
      const std::vector<CdxNode>& nodes = tree[level];
      for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        CdxNode grown = nodes[i];
        const CdxNode& next = nodes[i + 1];
        // Entries in interior nodes carry the child offset, and leaf entries are given 0.
        grown.insert(grown.count(), next.key(0), next.recNo(0), next.isLeaf() ? 0 : next.child(0));
        EXPECT_FALSE(grown.fits(setting.entryLimit))
            << setting.name << ": level " << level << " node " << i << " of " << nodes.size()
            << " had room for the next pair";
      }
    }
  }
}

// Names that share long prefixes and repeat, as on a disc of numbered files,
// with record numbers from `firstRecNo` on.
std::vector<Pair> numberedPairs(size_t count, uint32_t firstRecNo, std::mt19937& random) {
  // The number stays below count/2 + 1, so about half as many names as pairs exist and most
  // repeat. For 0 or 1 pairs the modulus is 1 and the name is always F000000. Every name is at
  // most 11 bytes, such as "F012345.DAT", so it fits both the 16-byte buffer and the 12-byte key.
  std::vector<Pair> added;
  for (size_t i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%06u.%s", static_cast<unsigned>(random() % (count / 2 + 1)),
                  random() % 3 == 0 ? "DAT" : "D");
    added.emplace_back(padded(name, 12), firstRecNo + i);
  }
  return added;
}

// Every page the one-pass build writes, leaf or interior, is the page the
// node encoder writes for the entries it holds: decoded and encoded again,
// it comes back byte for byte (counts, widths, masks, free bytes, keys).
TEST(CdxBulkBuildTest, EachPageIsWhatTheNodeEncoderWrites) {
  // Covers every setting, both name kinds and four counts, checking each page of the tree byte for
  // byte against a decode and re-encode.
  std::mt19937 random(7);
  for (const BuildSetting& setting : kBuildSettings) {
    for (bool numbered : {false, true}) {
      for (size_t count : {0u, 1u, 500u, 20000u}) {
        const std::string where = std::string(setting.name) + (numbered ? ", numbered names, " : ", ") +
                                  std::to_string(count) + " pairs";
        EngineError error;
        MemoryIndex m = createIndex({tagSpec("FILENAME", 12)}, error);
        ASSERT_TRUE(m.index);
        m.index->setNodeEntryLimit(setting.entryLimit);
        buildFrom(m,
                  numbered ? numberedPairs(count, setting.firstRecNo, random)
                           : randomPairs(count, setting.firstRecNo, random),
                  false, error);
        ASSERT_TRUE(m.index->flush(error)) << where;
        const Bytes& file = m.file->bytes();
        int pages = 0;
        // Levels are walked the same way as in `levels`. The pages counted include the root, so
        // even 0 pairs must leave at least one page.
        for (int32_t first = static_cast<int32_t>(rootOf(file)); first != CdxNode::kNoSibling;) {
          int32_t below = CdxNode::kNoSibling;
          for (int32_t at = first; at != CdxNode::kNoSibling; ++pages) {
            CdxNode node(12, ' ', true);
            std::string problem;
            ASSERT_TRUE(CdxNode::decode(file.data() + at, 12, ' ', node, problem))
                << where << ": " << problem;
            uint8_t again[CdxNode::kPageSize];
            node.encode(again);
            EXPECT_EQ(0, std::memcmp(again, file.data() + at, CdxNode::kPageSize))
                << where << ": the page at " << at << (node.isLeaf() ? " (leaf)" : " (interior)");
            if (at == first && !node.isLeaf()) below = static_cast<int32_t>(node.child(0));
            at = node.right();
          }
          first = below;
        }
        EXPECT_GE(pages, 1) << where;
      }
    }
  }
}

// The same pairs inserted one by one, in record order as a catalogue adds
// them, walk in the same order and take more pages.
TEST(CdxBulkBuildTest, OnePassGivesTheOrderOfInsertsInFewerPages) {
  // 30000 pairs go into two tags: one built in one pass, the other inserted pair by pair in record
  // order.
  std::mt19937 random(9);
  const std::vector<Pair> added = randomPairs(30000, 1, random);
  EngineError error;
  MemoryIndex bulk = createIndex({tagSpec("FILENAME", 12)}, error);
  MemoryIndex oneByOne = createIndex({tagSpec("FILENAME", 12)}, error);
  ASSERT_TRUE(bulk.index && oneByOne.index);
  buildFrom(bulk, added, false, error);
  for (const Pair& p : added) ASSERT_TRUE(oneByOne.index->tag(0).insert(p.first, p.second, error));
  ASSERT_TRUE(bulk.index->flush(error) && oneByOne.index->flush(error));
  EXPECT_EQ(walk(bulk.index->tag(0), error), walk(oneByOne.index->tag(0), error));
  // Both files were flushed before this, so their byte sizes count the pages each tree takes.
  EXPECT_LT(bulk.file->bytes().size(), oneByOne.file->bytes().size());
}

TEST(CdxBulkBuildTest, PairsOfAnotherKeyLengthAreRefused) {
  EngineError error;
  MemoryIndex m = createIndex({tagSpec("FILENAME", 12)}, error);
  ASSERT_TRUE(m.index);
  // The buffer's key length of 10 differs from the tag's 12, so buildSorted must fail and set the
  // error.
  CdxPairBuffer buffer(10, ' ');
  buffer.add("A", 1);
  buffer.sort(false);
  EXPECT_FALSE(m.index->tag(0).buildSorted(buffer, error));
  EXPECT_TRUE(error.failed());
}

}  // namespace
}  // namespace engine
