/*
 * Tests CdxNode, one index page held as a list of entries, by encoding it into a page and decoding
 * it back. Leaves are built by appending pairs with leafOf and encoded into a kPageSize buffer.
 * decode fills a node given the key length and pad byte, and reports a problem text on bad input.
 * The checks cover an exact sample leaf, round trips that vary shared prefixes, trailing pads and
 * record widths, byte capacity, the size count kept through random edits, leaves written by
 * another writer, and the message for each kind of damage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <vector>

#include "tables/cdx/CdxNode.h"

namespace engine {
namespace {

using Page = std::vector<uint8_t>;

struct Pair {
  std::string key;
  uint32_t recNo;
};

// Pairs keep the order given, and each caller passes them already in key order.
CdxNode leafOf(uint16_t keyLength, char pad, const std::vector<Pair>& pairs) {
  CdxNode node(keyLength, pad, true);
  for (const Pair& p : pairs) node.insert(node.count(), p.key, p.recNo);
  return node;
}

// The vector starts zero-filled, so any byte encode leaves alone reads as zero.
Page encoded(const CdxNode& node) {
  Page page(CdxNode::kPageSize);
  node.encode(page.data());
  return page;
}

std::string bytesAt(const Page& page, size_t offset, size_t length) {
  return std::string(reinterpret_cast<const char*>(page.data() + offset), length);
}

// The worked example of a catalogue leaf: three file names, root leaf.
TEST(CdxNodeTest, EncodesTheCatalogueLeafByteForByte) {
  CdxNode node = leafOf(12, ' ', {{"DATA0001.DAT", 2}, {"DATA0002.DAT", 3}, {"README.TXT  ", 1}});
  node.setRoot(true);
  Page page = encoded(node);
  const uint8_t kHead[] = {0x03, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                           0xFF, 0xC4, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x0F, 0x0F, 0x10, 0x04,
                           0x04, 0x03, 0x02, 0x00, 0x00, 0x03, 0x00, 0x07, 0x01, 0x00, 0x20};
  EXPECT_EQ(Page(page.begin(), page.begin() + sizeof kHead), Page(kHead, kHead + sizeof kHead));
  // The keys fill the page's end: README.TXT without its two trailing blanks, then 2.DAT after the
  // 7 shared bytes DATA000, then DATA0001.DAT in full. That is 10 + 5 + 12 = 27 bytes, ending at
  // 0x1E5 + 27 = 512.
  EXPECT_EQ(bytesAt(page, 0x1E5, 27), "README.TXT2.DATDATA0001.DAT");
  // Every byte between the header and the stored keys must be zero.
  for (size_t i = sizeof kHead; i < 0x1E5; ++i) ASSERT_EQ(page[i], 0) << "byte " << i;
}

// storedBytes counts the key bytes kept after shared prefixes and trailing pads are cut, and
// entryBytes is the width of each entry; usedBytes must equal count × entryBytes + storedBytes.
struct RoundTrip {
  const char* name;
  uint16_t keyLength;
  char pad;
  std::vector<Pair> pairs;
  size_t storedBytes;  // key bytes kept in the page
  int entryBytes;      // N
};

std::string blanks(size_t n) { return std::string(n, ' '); }

const std::vector<RoundTrip>& roundTrips() {
  static const std::vector<RoundTrip> kCases = {
      {"empty leaf", 12, ' ', {}, 0, 3},
      {"repeated key keeps nothing",
       12,
       ' ',
       {{"README.TXT  ", 3}, {"README.TXT  ", 9}, {"README.TXT  ", 86}},
       10,
       3},
      {"all-blank key", 12, ' ', {{blanks(12), 292}, {"0.BAT       ", 113}}, 5, 3},
      {"prefix then longer",
       12,
       ' ',
       {{"DATA0001.DA ", 1}, {"DATA0001.DAT", 2}, {"DATA0002.DAT", 3}},
       11 + 1 + 5,
       3},
      {"embedded blanks", 12, ' ', {{"MY FILE.TXT ", 4}, {"MY FILE2.TXT", 5}}, 11 + 5, 3},
      {"bytes above 0x7F",
       12,
       ' ',
       {{"beta        ", 1},
        {"\x81"
         "BER.TXT    ",
         2}},
       4 + 8,
       3},
      {"numeric pads with zero",
       8,
       '\0',
       {{std::string("\x80\0\0\0\0\0\0\0", 8), 1},
        {std::string("\xC0\x45\0\0\0\0\0\0", 8), 10},
        {std::string("\xC0\x45\x35\xC2\x8F\x5C\x28\xF6", 8), 12}},
       1 + 2 + 6,
       3},
      {"numeric zero byte inside", 8, '\0', {{std::string("\xC0\x00\x01\0\0\0\0\0", 8), 7}}, 3, 3},
      {"logical", 1, '\0', {{"F", 2}, {"T", 1}, {"T", 3}}, 2, 3},
      {"record number needs four bytes", 12, ' ', {{"A           ", 70000}}, 1, 4},
      {"largest record number", 12, ' ', {{"A           ", 0xFFFFFFFFu}, {"B           ", 1}}, 2, 5},
      {"longest key", 240, ' ', {{std::string(240, 'K'), 1}}, 240, 3},
  };
  return kCases;
}

TEST(CdxNodeTest, LeavesRoundTrip) {
  for (const RoundTrip& c : roundTrips()) {
    CdxNode node = leafOf(c.keyLength, c.pad, c.pairs);
    // Sibling links are set so the round trip checks both, and decoding into a node built as
    // interior checks that the leaf flag is read from the page.
    node.setLeft(1024);
    node.setRight(-1);
    // The width grows with the largest record number: 3 for small ones, 4 for 70000 and 5 for
    // 0xFFFFFFFF.
    EXPECT_EQ(node.entryBytes(), c.entryBytes) << c.name;
    // Example: 'prefix then longer' keeps 11 + 1 + 5 = 17 key bytes (blank cut, 11 shared, 7
    // shared) plus 3 × 3 entry bytes, so usedBytes is 26.
    EXPECT_EQ(node.usedBytes(), c.pairs.size() * size_t(c.entryBytes) + c.storedBytes) << c.name;
    Page page = encoded(node);
    CdxNode back(c.keyLength, c.pad, false);
    std::string problem;
    ASSERT_TRUE(CdxNode::decode(page.data(), c.keyLength, c.pad, back, problem)) << c.name << ": " << problem;
    EXPECT_TRUE(back.isLeaf()) << c.name;
    EXPECT_FALSE(back.isRoot()) << c.name;
    EXPECT_EQ(back.left(), 1024) << c.name;
    EXPECT_EQ(back.right(), -1) << c.name;
    ASSERT_EQ(back.count(), int(c.pairs.size())) << c.name;
    for (int i = 0; i < back.count(); ++i) {
      EXPECT_EQ(back.key(i), c.pairs[size_t(i)].key) << c.name << " entry " << i;
      EXPECT_EQ(back.recNo(i), c.pairs[size_t(i)].recNo) << c.name << " entry " << i;
    }
  }
}

TEST(CdxNodeTest, InteriorNodesRoundTripWithBigEndianPairs) {
  CdxNode node(12, ' ', false);
  node.setRoot(true);
  node.insert(0, "D1I.EXE     ", 18, 0x0C00);
  node.insert(1, "ZZZ.TXT     ", 0x01020304, 0x0E00);
  Page page = encoded(node);
  const uint8_t kEntry[] = {'D', '1', 'I',  '.',  'E',  'X',  'E',  ' ',  ' ',  ' ',
                            ' ', ' ', 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x0C, 0x00};
  // Each interior entry is the full 12-byte key followed by the record number and child as
  // big-endian 4-byte values, so 18 becomes 00 00 00 12 and 0x0C00 becomes 00 00 0C 00.
  EXPECT_EQ(Page(page.begin() + 12, page.begin() + 32), Page(kEntry, kEntry + sizeof kEntry));
  CdxNode back(12, ' ', true);
  std::string problem;
  ASSERT_TRUE(CdxNode::decode(page.data(), 12, ' ', back, problem)) << problem;
  ASSERT_EQ(back.count(), 2);
  EXPECT_FALSE(back.isLeaf());
  EXPECT_TRUE(back.isRoot());
  EXPECT_EQ(back.recNo(1), 0x01020304u);
  EXPECT_EQ(back.child(1), 0x0E00u);
}

TEST(CdxNodeTest, CapacityFollowsStoredBytes) {
  // 12-byte keys with nothing shared: 15 bytes each, 32 fit in 488.
  CdxNode node(12, ' ', true);
  for (int i = 0; i < 33; ++i) {
    std::string key(12, 'X');
    key[0] = char(0x21 + i);
    node.insert(node.count(), key, uint32_t(i + 1));
    // With 15 bytes each, 32 keys take 480 bytes, which fit 488; 33 take 495, which do not.
    EXPECT_EQ(node.fits(0), i < 32) << i + 1 << " keys";
  }
  EXPECT_FALSE(node.fits(0));
  EXPECT_TRUE(node.rangeFits(0, 32, 0));
  EXPECT_FALSE(node.rangeFits(0, 10, 9));
  CdxNode interior(12, ' ', false);
  // Interior entries take 20 bytes each, so 26 × 20 = 520 overflow and 25 × 20 = 500 fit.
  for (int i = 0; i < 26; ++i) interior.insert(i, std::string(12, char('A' + i)), 1, 1024);
  EXPECT_FALSE(interior.fits(0));
  interior.erase(25);
  EXPECT_TRUE(interior.fits(0));  // 25 entries of 20 bytes
}

// Every insert and erase keeps the size count that the encoder writes as
// the free byte count, which decode checks against the bytes it reads.
TEST(CdxNodeTest, SizeStaysExactThroughEdits) {
  std::mt19937 random(7);
  CdxNode node(6, ' ', true);
  for (int step = 0; step < 2000; ++step) {
    // Erases one step in three, and always when the node no longer fits, so the node stays near
    // capacity.
    if (node.count() > 0 && (random() % 3 == 0 || !node.fits(0))) {
      node.erase(int(random() % unsigned(node.count())));
    } else {
      std::string key(6, ' ');
      size_t length = random() % 7;
      // Keys of 0 to 6 bytes from A, A, B and blank, padded with blanks, give many repeats and
      // shared prefixes.
      for (size_t i = 0; i < length; ++i) key[i] = "AAB "[random() % 4];
      // One record number in five is above 65535, so the entry width changes as those come and go.
      uint32_t recNo = random() % 5 == 0 ? 100000 + random() % 1000 : random() % 50;
      node.insert(node.lowerBound(key, recNo), key, recNo);
    }
    // An overfull node is not encoded; the next step erases from it first.
    if (!node.fits(0)) continue;
    Page page = encoded(node);
    CdxNode back(6, ' ', true);
    std::string problem;
    ASSERT_TRUE(CdxNode::decode(page.data(), 6, ' ', back, problem)) << "step " << step << ": " << problem;
    ASSERT_EQ(back.count(), node.count());
  }
}

// A leaf written by another writer may share fewer bytes with the previous
// key and cut fewer pad bytes than this writer would; the decoded node must
// still count its size by this writer's rule, as edits rely on it.
TEST(CdxNodeTest, DecodedLeafCountsItsSizeByThisWritersRule) {
  struct Entry {
    const char* key;
    uint32_t recNo;
    uint8_t dup, trail;
  };
  const Entry kEntries[] = {
      {"AB    ", 1, 0, 2},  // two of four pad bytes stored
      {"ABC   ", 2, 1, 3},  // shares two bytes, says one
      {"ABC   ", 3, 3, 3},  // the same key again: nothing stored
      {"ABD X ", 4, 2, 1},  // a pad byte inside the stored bytes
      {"ABD XY", 5, 4, 0},  // shares five bytes, says four
  };
  Page page(CdxNode::kPageSize, 0);
  page[0] = 3;  // root leaf
  page[2] = uint8_t(std::size(kEntries));
  page[4] = page[5] = page[6] = page[7] = page[8] = page[9] = page[10] = page[11] = 0xFF;
  page[14] = page[15] = 0xFF;
  page[18] = page[19] = 0x0F;
  // The widths 16, 4, 4 and 3 sit in the order the decode error names them: R, D, T and N.
  page[20] = 16, page[21] = 4, page[22] = 4, page[23] = 3;
  size_t keyEnd = CdxNode::kPageSize, stored = 0;
  std::vector<Pair> pairs;
  for (size_t i = 0; i < std::size(kEntries); ++i) {
    const Entry& e = kEntries[i];
    // Each 3-byte entry holds the record number in its low 16 bits, the duplicate count from bit
    // 16 and the trailing count from bit 20, stored little-endian.
    const uint32_t v = e.recNo | uint32_t(e.dup) << 16 | uint32_t(e.trail) << 20;
    for (size_t b = 0; b < 3; ++b) page[24 + 3 * i + b] = uint8_t(v >> (8 * b));
    // Only key length minus duplicate and trailing bytes is stored, packed downwards from the page
    // end; e.g. 'ABD X ' with 2 shared and 1 trailing stores 'D X'.
    const size_t length = 6 - e.dup - e.trail;
    keyEnd -= length;
    std::copy(e.key + e.dup, e.key + e.dup + length, page.begin() + long(keyEnd));
    stored += length;
    pairs.push_back({e.key, e.recNo});
  }
  // The free count written at bytes 12..13 is what decode checks against the bytes it reads.
  const size_t freeBytes = CdxNode::kLeafSpace - 3 * std::size(kEntries) - stored;
  page[12] = uint8_t(freeBytes), page[13] = uint8_t(freeBytes >> 8);

  CdxNode back(6, ' ', true);
  std::string problem;
  ASSERT_TRUE(CdxNode::decode(page.data(), 6, ' ', back, problem)) << problem;
  ASSERT_EQ(back.count(), int(pairs.size()));
  for (int i = 0; i < back.count(); ++i) EXPECT_EQ(back.key(i), pairs[size_t(i)].key) << "entry " << i;
  // This page stores 4 + 2 + 0 + 3 + 2 = 11 key bytes, but this writer would store 2 + 1 + 0 + 3 +
  // 1 = 7; usedBytes must follow the 7.
  EXPECT_EQ(back.usedBytes(), leafOf(6, ' ', pairs).usedBytes());
  back.insert(back.count(), "ABD XZ", 300000);  // 19 bits and 2 x 3: wider entries
  pairs.push_back({"ABD XZ", 300000});
  EXPECT_EQ(back.usedBytes(), leafOf(6, ' ', pairs).usedBytes());
  EXPECT_EQ(back.entryBytes(), 4);

  // Every round decodes into the same node, so decode must replace whatever the previous round
  // left in it.
  std::mt19937 random(11);  // this writer's own leaves, decoded back
  for (int round = 0; round < 200; ++round) {
    CdxNode node(6, ' ', true);
    for (int n = 0; n < 1 + int(random() % 40); ++n) {
      std::string key(6, ' ');
      const size_t length = random() % 7;
      for (size_t i = 0; i < length; ++i) key[i] = "AB "[random() % 3];
      const uint32_t recNo = random() % 1000;
      node.insert(node.lowerBound(key, recNo), key, recNo);
    }
    const Page mine = encoded(node);
    ASSERT_TRUE(CdxNode::decode(mine.data(), 6, ' ', back, problem)) << "round " << round << ": " << problem;
    EXPECT_EQ(back.usedBytes(), node.usedBytes()) << "round " << round;
  }
}

struct Damage {
  const char* name;
  size_t offset;
  uint8_t value;
  const char* problem;
};

// One byte of the catalogue leaf changed at a time.
TEST(CdxNodeTest, DecodeNamesWhatIsWrong) {
  const Damage kCases[] = {
      {"attributes", 0, 0x07, "node attributes 7 are not 0 to 3"},
      {"entry width zero", 23, 0x00, "leaf entry widths R 16 D 4 T 4 N 0 are inconsistent"},
      {"widths beyond N", 20, 0x11, "leaf entry widths R 17 D 4 T 4 N 3 are inconsistent"},
      {"count past the page", 3, 0x01, "leaf count 259 does not fit the page"},
      {"count into the keys", 2, 0x96, "leaf entry 3: key bytes overlap the entries"},
      {"trail too long", 26, 0xD0,
       "leaf entry 0: duplicate count 0 and trailing count 13 do not fit key length 12"},
      {"first entry shares", 26, 0x01,
       "leaf entry 0: duplicate count 1 and trailing count 0 do not fit key length 12"},
      {"free count", 12, 0xC5, "leaf free byte count 453 should be 452"},
  };
  // Each case changes one byte of this valid leaf, and the problem text must match exactly, so
  // rewording a message breaks these cases.
  CdxNode node = leafOf(12, ' ', {{"DATA0001.DAT", 2}, {"DATA0002.DAT", 3}, {"README.TXT  ", 1}});
  const Page good = encoded(node);
  for (const Damage& c : kCases) {
    Page page = good;
    page[c.offset] = c.value;
    CdxNode back(12, ' ', true);
    std::string problem;
    EXPECT_FALSE(CdxNode::decode(page.data(), 12, ' ', back, problem)) << c.name;
    EXPECT_EQ(problem, c.problem) << c.name;
  }
  // decode reads this all-zero page as an interior node, as the expected message shows.
  Page interior(CdxNode::kPageSize, 0);
  interior[2] = 26;  // 26 entries of 20 bytes do not fit 500
  CdxNode back(12, ' ', true);
  std::string problem;
  EXPECT_FALSE(CdxNode::decode(interior.data(), 12, ' ', back, problem));
  EXPECT_EQ(problem, "interior node count 26 does not fit the page");
}

}  // namespace
}  // namespace engine
