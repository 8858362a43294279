// The search over a disc held in memory answers as the directory search
// does: entries in the disc's order, pattern and mask, a search below the
// current entry, a path from the top, the names in code page 437.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/DiscSearch.h"

namespace {

// The fixed date, time and mtime let the tests check that these fields come through the search
// unchanged.
DiscNode file(const std::string& name, uint64_t size) {
  DiscNode node;
  node.name = name;
  node.size = size;
  node.date = 0x1C6F;
  node.time = 0x645C;
  node.mtime = 763734896;
  return node;
}

// The directory attribute is the only thing that lets a mask of 0 drop this node.
DiscNode directory(const std::string& name, std::vector<DiscNode> children) {
  DiscNode node;
  node.name = name;
  node.attributes = kAttrDirectory;
  node.children = std::move(children);
  return node;
}

std::shared_ptr<const DiscTree> sampleDisc() {
  auto disc = std::make_shared<DiscTree>();
  // The children are out of alphabetical order, so the results prove that the disc's own order is
  // kept. The UTF-8 name must come out in code page 437, and its size is over 32 bits.
  disc->root = directory("", {file("Z.TXT", 5), directory("DOCS", {file("B.TXT", 7), directory("SUB", {})}),
                              file("\xc3\xbc"
                                   "ber.txt",
                                   6000000000ull),
                              file("A.TXT", 1)});
  disc->label = "SAMPLE";
  return disc;
}

// When start() fails, the loop never runs and the result is empty.
std::vector<std::string> names(DiscSearch& search, bool found) {
  std::vector<std::string> all;
  for (; found; found = search.next()) all.push_back(search.entry().name);
  return all;
}

}  // namespace

TEST(DiscSearchTest, EntriesInTheDiscsOrderByPatternAndMask) {
  struct Case {
    const char* path;
    const char* pattern;
    uint8_t mask;
    std::vector<std::string> want;
  };
  // An empty path and "/" both name the root, and "DOCS" works with or without a trailing slash. A
  // mask without the directory bit drops DOCS and SUB. A missing path or a file path finds
  // nothing.
  const std::vector<Case> cases = {
      {"",
       "*.*",
       kAttrDirectory,
       {"Z.TXT", "DOCS",
        "\x81"
        "ber.txt",
        "A.TXT"}},
      {"",
       "*.*",
       0,
       {"Z.TXT",
        "\x81"
        "ber.txt",
        "A.TXT"}},
      {"/", "?.TXT", kAttrDirectory, {"Z.TXT", "A.TXT"}},
      {"DOCS/", "*", kAttrDirectory, {"B.TXT", "SUB"}},
      {"DOCS", "*", 0, {"B.TXT"}},
      {"DOCS/SUB/", "*.*", kAttrDirectory, {}},
      {"NOWHERE/", "*.*", kAttrDirectory, {}},
      {"Z.TXT/", "*.*", kAttrDirectory, {}},  // a file is no directory
  };
  const auto disc = sampleDisc();
  for (const Case& c : cases) {
    DiscSearch search;
    EXPECT_EQ(names(search, search.start(disc, c.path, c.pattern, c.mask)), c.want)
        << c.path << " " << c.pattern << " mask " << int(c.mask);
  }
}

TEST(DiscSearchTest, DescribesEntriesAndGoesBelow) {
  DiscSearch top;
  ASSERT_TRUE(top.start(sampleDisc(), "", "*.*", kAttrDirectory));
  // This moves past Z.TXT to DOCS.
  ASSERT_TRUE(top.next());
  EXPECT_EQ(top.entry().name, "DOCS");
  EXPECT_TRUE(top.entry().nameIsHostName);
  EXPECT_EQ(top.entry().attributes, kAttrDirectory);
  DiscSearch below;
  ASSERT_TRUE(below.startBelow(top, "*.*", kAttrDirectory));
  EXPECT_EQ(below.entry().name, "B.TXT");
  EXPECT_EQ(below.entry().size, 7u);
  EXPECT_EQ(below.entry().date, 0x1C6F);
  EXPECT_EQ(below.entry().time, 0x645C);
  EXPECT_EQ(below.entry().mtime, 763734896);
  ASSERT_TRUE(top.next());
  EXPECT_EQ(top.entry().host(),
            "\xc3\xbc"
            "ber.txt");
  EXPECT_FALSE(top.entry().nameIsHostName);
  EXPECT_EQ(top.entry().size, 6000000000ull);  // over 4 GB
  DiscSearch none;
  // Starting below a file fails.
  EXPECT_FALSE(none.startBelow(top, "*.*", kAttrDirectory));  // a file
  // The search below keeps the disc alive after the one above has ended.
  top.end();
  EXPECT_TRUE(below.next());
  EXPECT_EQ(below.entry().name, "SUB");
  EXPECT_FALSE(below.next());
}
