#include <gtest/gtest.h>

#include "PrefixWalk.h"
#include "platform/MemoryFile.h"
#include "tables/cdx/CdxKey.h"

namespace {

constexpr uint16_t kKeyLength = 12;

class PrefixWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::CdxTagDefinition definition;
    definition.name = "FILENAME";
    definition.expression = "FILENAME";
    definition.keyLength = kKeyLength;
    engine::EngineError error;
    index_ = engine::CdxIndex::create(std::make_unique<MemoryFile>(), "TEST.CDX", {definition}, error);
    ASSERT_TRUE(index_) << engine::errorText(error.code);
    index_->setNodeEntryLimit(3);  // a few keys make a tree of several levels
    const char* names[] = {"README.TXT", "ReadMe.Txt", "readme.txt", "README", "READ.ME",   "REA",
                           "RE",         "SETUP.EXE",  "readme2",    "Rz",     "rEADME.TXT"};
    uint32_t recNo = 0;
    for (const char* name : names)
      ASSERT_TRUE(tag().insert(engine::CdxKey::character(name, kKeyLength), ++recNo, error));
    // Many keys that share no spelling with the prefixes below.
    for (int i = 0; i < 300; ++i)
      ASSERT_TRUE(
          tag().insert(engine::CdxKey::character("X" + std::to_string(i), kKeyLength), ++recNo, error));
  }

  engine::CdxTag& tag() { return index_->tag(0); }

  // The record numbers visited, in order.
  std::vector<uint32_t> walk(const std::string& prefix, bool ignoreCase, long* seeks = nullptr) {
    PrefixWalk walker(tag(), ignoreCase);
    std::vector<uint32_t> visited;
    EXPECT_TRUE(walker.walk(prefix, [&](const engine::CdxEntry& e) {
      visited.push_back(e.recNo);
      return true;
    }));
    EXPECT_FALSE(walker.error().failed());
    if (seeks) *seeks = walker.seeks();
    return visited;
  }

  std::unique_ptr<engine::CdxIndex> index_;
};

using Records = std::vector<uint32_t>;

TEST_F(PrefixWalkTest, ExactCaseVisitsOneRunInKeyOrder) {
  EXPECT_EQ(walk("README", false), (Records{4, 1}));  // "README" sorts before "README.TXT"
  EXPECT_EQ(walk("readme", false), (Records{3, 9}));  // "." sorts before "2"
  EXPECT_EQ(walk("RE", false), (Records{7, 6, 5, 4, 1}));
  EXPECT_EQ(walk("Q", false), Records{});
  EXPECT_EQ(walk("ZZ", false), Records{});  // past the last key
}

TEST_F(PrefixWalkTest, WithoutCaseVisitsEverySpellingInKeyOrder) {
  // Key order: README, README.TXT, ReadMe.Txt, rEADME.TXT, readme.txt, readme2.
  EXPECT_EQ(walk("readme", true), (Records{4, 1, 2, 11, 3, 9}));
  EXPECT_EQ(walk("README.TXT", true), (Records{1, 2, 11, 3}));
  EXPECT_EQ(walk("rz", true), (Records{10}));
  EXPECT_EQ(walk("setup.", true), (Records{8}));
  EXPECT_EQ(walk("x29", true).size(), 11u);  // X29 and X290 to X299
}

TEST_F(PrefixWalkTest, EmptyPrefixVisitsEveryPair) { EXPECT_EQ(walk("", true).size(), 311u); }

TEST_F(PrefixWalkTest, SeeksFollowOnlyTheSpellingsTheTagHolds) {
  // "readme.txt" has 2^8 spellings; the tag holds four of them. Each of the
  // ten steps tries both cases after each of at most four live spellings.
  long seeks = 0;
  walk("readme.txt", true, &seeks);
  EXPECT_LE(seeks, 2 * 4 * 10);
  walk("qqqqqqqqqqqq", true, &seeks);  // no key begins with "q": two seeks end it
  EXPECT_EQ(seeks, 2);
}

TEST_F(PrefixWalkTest, VisitorStopsTheWalk) {
  PrefixWalk walker(tag(), true);
  int visits = 0;
  EXPECT_FALSE(walker.walk("re", [&](const engine::CdxEntry&) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
  EXPECT_FALSE(walker.error().failed());
}

}  // namespace
