// Names as bytes and as text, trigram lists, and the pattern over UTF-8.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/HostText.h"
#include "library/NameFold.h"
#include "library/NameGrams.h"
#include "library/NamePattern.h"
#include "library/SpanGrams.h"
#include "library/Varint.h"
#include "platform/Cp437.h"

using namespace library;

TEST(HostText, StrayBytesShowAsReplacementAndOnlyThen) {
  struct Case {
    const char* label;
    std::string bytes;
    bool valid;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"ascii", "README.TXT", true, "README.TXT"},
      {"accented", "Caf\xC3\xA9 menu.pdf", true, "Caf\xC3\xA9 menu.pdf"},
      {"latin-1 byte", "Caf\xE9.txt", false, "Caf\xEF\xBF\xBD.txt"},
      {"cut at the end", "abc\xE2\x82", false, "abc\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "a\xC0\xAF", false, "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"the replacement itself", "\xEF\xBF\xBD", true, "\xEF\xBF\xBD"},
      {"empty", "", true, ""},
      // Past the first eight bytes, which are checked as one word.
      {"stray byte after a word of ascii", "Holiday video\xE9.mp4", false, "Holiday video\xEF\xBF\xBD.mp4"},
      {"character across the eighth byte", "Holiday\xC3\xA9 video", true, "Holiday\xC3\xA9 video"},
      {"cut after sixteen ascii bytes", "Holiday video 20\xC3", false, "Holiday video 20\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.label;
    EXPECT_EQ(displayForm(c.bytes), c.shown) << c.label;
  }
}

// Each trigram of a span's sorted lists with its rows' offsets, checked to
// come in ascending trigram order and to cover the offsets whole.
std::map<Gram, std::vector<uint16_t>> sortedLists(SpanGrams& span) {
  std::vector<Gram> grams;
  std::vector<uint32_t> listEnds;
  SpanGrams::Offsets offsets;
  span.sorted(grams, listEnds, offsets);
  EXPECT_TRUE(span.empty());
  EXPECT_EQ(grams.size(), listEnds.size());
  std::map<Gram, std::vector<uint16_t>> lists;
  uint32_t begin = 0;
  for (size_t i = 0; i < grams.size() && i < listEnds.size(); ++i) {
    EXPECT_TRUE(i == 0 || grams[i] > grams[i - 1]) << "trigrams ascend";
    if (listEnds[i] < begin || listEnds[i] > offsets.size()) {
      ADD_FAILURE() << "list " << i << " ends out of place";
      break;
    }
    lists[grams[i]].assign(offsets.begin() + begin, offsets.begin() + listEnds[i]);
    begin = listEnds[i];
  }
  EXPECT_EQ(begin, offsets.size());
  return lists;
}

// What a span's lists must be: each folded name's trigrams, each row once.
void addWanted(std::map<Gram, std::vector<uint16_t>>& want, uint32_t offset, std::string_view name) {
  std::string folded;
  foldText(name, folded);
  forEachGram(folded, [&](Gram gram) {
    std::vector<uint16_t>& rows = want[gram];
    if (rows.empty() || rows.back() != offset) rows.push_back(static_cast<uint16_t>(offset));
  });
}

// The trigrams of a span sorted give what a plain map of each
// folded name's trigrams gives, each row once per trigram: many distinct
// trigrams (the hash table grows several times), repeats within a name,
// names too short for a trigram, capitals, characters outside the direct
// table's (a question mark, UTF-8, a stray byte) next to those inside it,
// more distinct trigrams of the direct table's characters than its slots
// can number. One span after another: each starts from nothing left of the one before.
TEST(NameGrams, ASpansTrigramsComeSortedWithTheirRowsOffsets) {
  std::mt19937 random(20261214);
  // The characters of the direct table's trigrams, each one of 63, so
  // that a span of such names has more distinct trigrams than its slots
  // can number.
  std::vector<std::string> coded;
  for (const char c : std::string_view(" abcdefghijklmnopqrstuvwxyz0123456789.-_(),'&[]!+~#@$%;={}^`\":*"))
    coded.emplace_back(1, c);
  const std::vector<std::vector<std::string>> alphabets = {
      {},  // any byte
      {"a", "b", "c"},
      {"a", "B", "c", "-", "?", "\xC3\x89", "\xC3\xA9", " ", "\xC3", "\t"},
      coded,
  };
  const std::vector<size_t> fewestDistinct = {20000, 20, 20, 70000};
  SpanGrams span;
  span.clear();
  for (size_t round = 0; round < 2 * alphabets.size(); ++round) {
    const std::vector<std::string>& alphabet = alphabets[round % alphabets.size()];
    std::map<Gram, std::vector<uint16_t>> want;
    size_t occurrences = 0;
    for (uint32_t offset = 0; offset < 3000; offset += 1 + random() % 3) {
      std::string name;
      const int length = static_cast<int>(random() % (alphabet == coded ? 400 : 40));
      for (int i = 0; i < length; ++i)
        name += alphabet.empty() ? std::string(1, static_cast<char>(random() % 256))
                                 : alphabet[random() % alphabet.size()];
      span.addName(offset, name);
      addWanted(want, offset, name);
      std::string folded;
      foldText(name, folded);
      forEachGram(folded, [&](Gram) { ++occurrences; });
    }
    EXPECT_EQ(span.occurrences(), occurrences) << "round " << round;
    EXPECT_EQ(sortedLists(span), want) << "round " << round;
    EXPECT_GT(want.size(), fewestDistinct[round % alphabets.size()]);
  }
}

// A trigram's rows fill its list's blocks (4 rows, then 8, 16 ... 256 a
// block) and go on in the next: lists that end just before, at and just
// after a block's end, a repeat within a name that falls on a block's end,
// up to the highest offset a span has. Before each, a span given up
// without being sorted leaves its blocks behind, which must not show.
TEST(NameGrams, ASpansListsGoOnFromBlockToBlock) {
  SpanGrams span;
  for (const uint32_t rows :
       {1u, 3u, 4u, 5u, 12u, 13u, 28u, 29u, 60u, 124u, 252u, 253u, 508u, 509u, 765u, 3000u}) {
    // The span given up: many distinct trigrams in blocks of every size.
    for (uint32_t offset = 0; offset < 2000; ++offset)
      span.addName(offset, "w" + std::to_string(offset * 7919 % 1000) + " " + std::to_string(offset));
    span.clear();

    std::map<Gram, std::vector<uint16_t>> want;
    const auto last = static_cast<uint32_t>(SpanGrams::kMostRows - 1);
    for (uint32_t i = 0; i < rows; ++i) {
      // Spread up to the highest offset; "xyzxyz" holds xyz twice, "zq" ends
      // a list of its own every other row.
      const uint32_t offset = last - (rows - 1 - i) * 20;
      const std::string name = i % 2 ? "xyzxyz" : "Xyz zq";
      span.addName(offset, name);
      addWanted(want, offset, name);
    }
    EXPECT_EQ(sortedLists(span), want) << rows << " rows";
  }
}

TEST(NameGrams, PostingListsComeBackAsWrittenAndDamageIsSeen) {
  const std::vector<int64_t> ids = {1000, 1001, 1127, 1128, 17383, 17384, 33767};
  PostingWriter writer(1000);
  for (const int64_t id : ids) {
    writer.add(id);
    writer.add(id);  // a trigram twice in one name is listed once
  }
  const std::string whole = writer.finish();
  std::vector<int64_t> read;
  ASSERT_TRUE(decodePostings(1000, 33767, whole, read));
  EXPECT_EQ(read, ids);
  // Intersected with candidates as it is read, the list keeps those it holds.
  const std::vector<int64_t> candidates = {999, 1001, 1002, 1128, 20000, 33767, 40000};
  std::vector<int64_t> kept;
  ASSERT_TRUE(
      intersectPostings(1000, 33767, whole, candidates.data(), candidates.data() + candidates.size(), kept));
  EXPECT_EQ(kept, (std::vector<int64_t>{1001, 1128, 33767}));

  // Damage: what a run's list may not hold, each read as an error. The list
  // is one block: the table (the count, the first id, the block's bytes,
  // the table's check) takes 7 bytes, then come the gaps 1, 126, 1 ...
  constexpr size_t kBlock = 7;
  ASSERT_EQ(whole[kBlock + 1], 126);
  auto changed = [&](size_t at, char byte) {
    std::string damaged = whole;
    damaged[at] = byte;
    return damaged;
  };
  struct Case {
    const char* label;
    std::string list;
    int64_t lastId;
  };
  const std::vector<Case> cases = {
      {"cut short", whole.substr(0, whole.size() - 1), 33767},
      {"a block's check changed", changed(whole.size() - 1, static_cast<char>(whole.back() ^ 1)), 33767},
      {"an id changed", changed(kBlock + 1, 125), 33767},  // 1126 for 1127: a sound list of other ids
      {"an id twice", changed(kBlock, 0), 33767},
      {"the table changed", changed(1, 1), 33767},  // the block begins at 1001
      {"no list at all", "", 33767},
      {"no blocks", std::string(1, '\0'), 33767},
      {"an id past the run", whole, 33766},
      {"a varint beyond 64 bits", std::string(10, '\xFF') + '\x01', 33767},
      {"a run that ends before it starts", whole, 999},
  };
  for (const Case& c : cases) {
    read.clear();
    EXPECT_FALSE(decodePostings(1000, c.lastId, c.list, read)) << c.label;
    EXPECT_FALSE(intersectPostings(1000, c.lastId, c.list, ids.data(), ids.data() + ids.size(), read))
        << c.label << ", intersected";
  }
}

// A chunk's offsets added at once give the list their ids give one by one:
// chunks that end mid-block and at a block's end, gaps of one to three
// varint bytes, a chunk far past the one before; chunks of several blocks
// that start at a block's end and mid-block.
TEST(NameGrams, OffsetsAddedAChunkAtATimeGiveTheSameList) {
  std::mt19937 random(7);
  struct Chunk {
    int64_t base;
    std::vector<uint16_t> offsets;
  };
  std::vector<Chunk> chunks;
  int64_t base = 5000;
  size_t ids = 0;
  for (const size_t count : {1, 127, 129, 0, 128, 300, 5, 78, 700, 256, 1000, 92, 255, 1, 512}) {
    Chunk chunk{base, {}};
    uint16_t offset = 0;
    for (size_t i = 0; i < count; ++i) {
      const auto gap = i == count / 2 ? 20000 : 1 + (random() % 4 == 0 ? random() % 100 : 0);
      offset = static_cast<uint16_t>(offset + gap);
      chunk.offsets.push_back(offset);
    }
    ids += count;
    chunks.push_back(chunk);
    base += 70000 + random() % 3000000;  // the next chunk's ids lie past this one's
  }
  PostingWriter one(5000), chunked(5000);
  for (const Chunk& chunk : chunks) {
    for (const uint16_t offset : chunk.offsets) one.add(chunk.base + offset);
    chunked.addAscending(chunk.base, chunk.offsets.data(), chunk.offsets.size());
  }
  EXPECT_EQ(chunked.finish(), one.finish());
  std::vector<int64_t> read;
  ASSERT_TRUE(decodePostings(5000, base, chunked.finish(), read));
  EXPECT_EQ(read.size(), ids);
}

TEST(NameFold, FoldsCapitalsOnlyAndKeepsEveryLength) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const std::vector<Case> cases = {
      {"Holiday VIDEO 2019.MP4", "holiday video 2019.mp4"},
      {"\xC3\x80GE \xCE\xA3\xCE\x9F", "\xC3\xA0ge \xCF\x83\xCE\xBF"},  // capitals before and after ASCII
      {"CAF\xE9 MENU", "caf\xE9 menu"},                                // a stray byte stays, the rest folds
      {"AB", "ab"},
      {"", ""},
  };
  std::string folded = "a longer text left from a name before";
  for (const Case& c : cases) {
    foldText(c.text, folded);
    EXPECT_EQ(folded, c.folded) << c.text;
  }
}

TEST(NameGrams, AnIntersectionReadsOnlyTheBlocksThatMayHoldACandidate) {
  // A long list: every third id of a run of 30,000, some eighty blocks.
  PostingWriter writer(0);
  std::vector<int64_t> ids;
  for (int64_t id = 0; id < 30000; id += 3) {
    writer.add(id);
    ids.push_back(id);
  }
  const std::string list = writer.finish();
  std::vector<int64_t> read;
  ASSERT_TRUE(decodePostings(0, 29999, list, read));
  ASSERT_EQ(read, ids);

  const std::vector<int64_t> candidates = {2, 3, 384, 385, 386, 387, 12000, 29997, 29998};
  std::vector<int64_t> kept;
  ASSERT_TRUE(
      intersectPostings(0, 29999, list, candidates.data(), candidates.data() + candidates.size(), kept));
  EXPECT_EQ(kept, (std::vector<int64_t>{3, 384, 387, 12000, 29997}));

  // A block that holds no candidate is passed over unread: damage in it is
  // found by whoever reads it, and the table that passes it over is always
  // checked.
  std::string damaged = list;
  damaged[damaged.size() / 2] ^= 0x40;
  kept.clear();
  EXPECT_TRUE(intersectPostings(0, 29999, damaged, candidates.data(), candidates.data() + 2, kept));
  EXPECT_EQ(kept, (std::vector<int64_t>{3}));
  read.clear();
  EXPECT_FALSE(decodePostings(0, 29999, damaged, read));
  damaged = list;
  damaged[3] ^= 0x01;  // an entry of the table
  EXPECT_FALSE(intersectPostings(0, 29999, damaged, candidates.data(), candidates.data() + 2, kept));
}

TEST(NameGrams, TrigramsOfFoldedNamesMeetWhateverTheCase) {
  std::vector<Gram> upper, lower;
  std::string folded;
  foldText("AbC\xC3\x89", folded);
  forEachGram(folded, [&](Gram g) { upper.push_back(g); });
  foldText("aBc\xC3\xA9", folded);
  forEachGram(folded, [&](Gram g) { lower.push_back(g); });
  EXPECT_EQ(upper, lower);
  ASSERT_EQ(upper.size(), 3u);
  EXPECT_EQ(upper[0], (Gram{'a'} << 16) | (Gram{'b'} << 8) | 'c');
  EXPECT_EQ(upper[2], (Gram{'c'} << 16) | (Gram{0xC3} << 8) | 0xA9);
  std::vector<Gram> none;
  forEachGram("ab", [&](Gram g) { none.push_back(g); });
  EXPECT_TRUE(none.empty());
}

TEST(NamePattern, MatchesWholeUtf8Names) {
  struct Case {
    const char* pattern;
    const char* text;
    bool ignoreCase;
    bool match;
  };
  const std::vector<Case> cases = {
      {"*video*", "Holiday video 2019.mp4", true, true},
      {"*VIDEO*", "Holiday video 2019.mp4", true, true},
      {"*VIDEO*", "Holiday video 2019.mp4", false, false},
      {"holiday*.MP4", "Holiday video 2019.mp4", true, true},
      {"Holiday video 2019.mp4", "Holiday video 2019.mp4", true, true},
      {"Holiday video 2019.mp", "Holiday video 2019.mp4", true, false},
      {"?af\xC3\xA9", "Caf\xC3\xA9", true, true},
      {"Caf?", "Caf\xC3\xA9", true, true},                                   // ? takes the whole character
      {"Caf??", "Caf\xC3\xA9", true, false},                                 // not its two bytes
      {"Caf\xC3\xA9", "CAF\xC3\x89", true, true},                            // Latin-1 letters fold
      {"Caf\xC3\xA9", "CAF\xC3\x89", false, false},                          // unless case counts
      {"\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\x98\xD0\xA0", true, true},  // Cyrillic
      {"\xC5\xB8", "\xC3\xBF", true, true},  // Y with diaeresis, across blocks
      {"caf\xE9", "CAF\xE9", true, true},    // a stray byte stays as it is
      {"*a*b*c*", "xaxbxcx", true, true},
      {"*a*b*c", "xaxbxcx", true, false},
      {"*", "", true, true},
      {"", "", true, true},
      {"?", "", true, false},
      {"**.txt", "a.txt", true, true},
      {"*aab", "aaaab", true, true},                    // the star retries after a partial match
      {"*/docs/*.txt", "/x/docs/y/z.txt", true, true},  // "*" spans "/"
      // ASCII pieces on names beyond ASCII, stray bytes included.
      {"*.txt", "Caf\xC3\xA9.TXT", true, true},
      {"*.txt", "Caf\xC3\xA9.TXT", false, false},
      {"caf*", "CAF\xC3\x89 menu", true, true},
      {"*menu*", "\xD0\x9C MENU \xD0\x9C", true, true},
      {"*e*", "Caf\xC3\xA9", true, false},  // "\xC3\xA9" is not "e"
      {"*.TXT", "caf\xE9.txt", true, true},
      {"*caf*.txt",
       "x\xE9"
       "CAF\xE9.txt",
       true, true},
      {"*caf*.txt",
       "x\xE9"
       "CA\xE9"
       "F.txt",
       true, false},
      // Pieces between stars longer than a word, and bytes next to the
      // letters, which only a letter's case makes equal.
      {"*harbour sunset*", "A HARBOUR SUNSET.jpg", true, true},
      {"*harbour sunset*", "A HARBOUR SUNSEt", true, true},
      {"*harbour sunset*", "A HARBOUR SUNSE", true, false},
      {"*harbour sunset*", "harbour harbour sunsex harbour sunse", true, false},
      {"*`harbour*", "@HARBOUR", true, false},
      {"*@a*", "x`A", true, false},
      {"*[a*", "x{A", true, false},
      {"*{a*", "x{A", true, true},
  };
  for (const Case& c : cases) {
    const NamePattern pattern(c.pattern, c.ignoreCase ? NamePattern::Case::Ignore : NamePattern::Case::Exact);
    EXPECT_EQ(pattern.matches(c.text), c.match) << c.pattern << " on " << c.text;
  }
}

TEST(NameFold, EveryFoldKeepsItsLengthAndFoldsOnceForAll) {
  // Over the whole range that folding touches: the folded form is a small
  // letter that folds to itself, of the same UTF-8 length.
  for (char32_t u = 0; u < 0x500; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    const char32_t folded = foldCodePoint(u);
    EXPECT_EQ(foldCodePoint(folded), folded) << std::hex << static_cast<uint32_t>(u);
    std::string a, b;
    appendUtf8(a, u);
    appendUtf8(b, folded);
    EXPECT_EQ(a.size(), b.size()) << std::hex << static_cast<uint32_t>(u);
  }
  struct Case {
    char32_t capital, small;
  };
  for (const Case c : std::vector<Case>{{'A', 'a'},
                                        {0xC9, 0xE9},
                                        {0x100, 0x101},
                                        {0x141, 0x142},
                                        {0x178, 0xFF},
                                        {0x17D, 0x17E},
                                        {0x3A3, 0x3C3},
                                        {0x3C2, 0x3C3},
                                        {0x401, 0x451},
                                        {0x42F, 0x44F}}) {
    EXPECT_EQ(foldCodePoint(c.capital), c.small) << std::hex << static_cast<uint32_t>(c.capital);
  }
  for (const char32_t same : {char32_t{0xD7}, char32_t{0xDF}, char32_t{0x130}, char32_t{0x131},
                              char32_t{0x138}, char32_t{'1'}, char32_t{0x20AC}}) {
    EXPECT_EQ(foldCodePoint(same), same) << std::hex << static_cast<uint32_t>(same);
  }
}

TEST(NamePattern, LiteralRunsAndSuffix) {
  const NamePattern pattern("ab*cde?f*ghi", NamePattern::Case::Ignore);
  EXPECT_EQ(pattern.literalRuns(), (std::vector<std::string>{"ab", "cde", "f", "ghi"}));
  EXPECT_EQ(pattern.literalSuffix(), "ghi");
  EXPECT_FALSE(pattern.isLiteral());
  const NamePattern literal("name.txt", NamePattern::Case::Ignore);
  EXPECT_TRUE(literal.isLiteral());
  EXPECT_EQ(literal.literalSuffix(), "name.txt");
  EXPECT_EQ(NamePattern("*.txt*", NamePattern::Case::Ignore).literalSuffix(), "");
}

namespace {

// The plain recursive reading of a pattern over ASCII text, to hold the
// pattern's own matcher to.
bool globReference(const std::string& pattern, const std::string& text, bool ignoreCase, size_t p = 0,
                   size_t t = 0) {
  auto same = [&](char a, char b) {
    if (!ignoreCase) return a == b;
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  if (p == pattern.size()) return t == text.size();
  if (pattern[p] == '*')
    return globReference(pattern, text, ignoreCase, p + 1, t) ||
           (t < text.size() && globReference(pattern, text, ignoreCase, p, t + 1));
  if (t == text.size()) return false;
  if (pattern[p] == '?' || same(pattern[p], text[t]))
    return globReference(pattern, text, ignoreCase, p + 1, t + 1);
  return false;
}

}  // namespace

TEST(NamePattern, AsciiNamesMatchAsThePlainReadingOfThePatternSays) {
  std::mt19937 random(12);
  // The bytes next to the capitals ("@" "[" "`" "{") fold to nothing; texts
  // reach past the 8 bytes that the folding takes at a time.
  const std::string patternBytes = "abA.**?Z[";
  const std::string textBytes = "abAB.@[Zz`{";
  size_t matched = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string pattern, text;
    for (size_t n = random() % 7; n > 0; --n) pattern += patternBytes[random() % patternBytes.size()];
    for (size_t n = random() % 20; n > 0; --n) text += textBytes[random() % textBytes.size()];
    for (const bool ignoreCase : {true, false}) {
      const NamePattern compiled(pattern, ignoreCase ? NamePattern::Case::Ignore : NamePattern::Case::Exact);
      const bool expected = globReference(pattern, text, ignoreCase);
      ASSERT_EQ(compiled.matches(text), expected) << "\"" << pattern << "\" on \"" << text << "\"";
      matched += expected;
    }
  }
  EXPECT_GT(matched, 2000u);

  // Patterns without "?" on texts with characters beyond ASCII: byte for
  // byte, as such a pattern's ASCII pieces can only meet ASCII bytes.
  const std::vector<std::string> textPieces = {"a", "b", "A", "B", ".", "Z", "\xC3\xA9", "\xC3\x89", "\xE9"};
  const std::string plainBytes = "abA.**Z";
  matched = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string pattern, text;
    for (size_t n = random() % 7; n > 0; --n) pattern += plainBytes[random() % plainBytes.size()];
    for (size_t n = random() % 14; n > 0; --n) text += textPieces[random() % textPieces.size()];
    for (const bool ignoreCase : {true, false}) {
      const NamePattern compiled(pattern, ignoreCase ? NamePattern::Case::Ignore : NamePattern::Case::Exact);
      const bool expected = globReference(pattern, text, ignoreCase);
      ASSERT_EQ(compiled.matches(text), expected) << "\"" << pattern << "\" on \"" << text << "\"";
      matched += expected;
    }
  }
  EXPECT_GT(matched, 1000u);
}
