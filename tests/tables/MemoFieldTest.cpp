// The memo field rules that the engine and the tools share: which types are
// memos, and which pointer texts name a block.
#include <gtest/gtest.h>

#include <cstring>

#include "tables/engine/MemoField.h"

namespace {

TEST(MemoFieldTest, PointerTexts) {
  struct Case {
    const char* text;  // the field's bytes, 10 wide as the tables store them
    bool accepted;
    uint32_t block;
  };
  const Case cases[] = {
      {"        12", true, 12},         {"12        ", true, 12},  {"    12    ", true, 12},
      {"          ", true, 0},          {"         0", true, 0},   {"0000000008", true, 8},
      {"9999999999", true, UINT32_MAX}, {"      12ab", false, 0},  {"      ab12", false, 0},
      {"     1 2  ", false, 0},         {"        -5", false, 0},  {"        +5", false, 0},
      {"       0x8", false, 0},         {"   12\t    ", false, 0},
  };
  for (const Case& c : cases) {
    uint32_t block = 77;
    const bool accepted = engine::parseMemoBlock(c.text, std::strlen(c.text), block);
    EXPECT_EQ(accepted, c.accepted) << '"' << c.text << '"';
    EXPECT_EQ(block, c.accepted ? c.block : 77u) << '"' << c.text << '"';
  }
}

TEST(MemoFieldTest, MemoTypes) {
  for (char type : {'M', 'G', 'P'}) EXPECT_TRUE(engine::isMemoType(type)) << type;
  for (char type : {'C', 'N', 'F', 'D', 'L', 'm', 'g', 'p', '\0'})
    EXPECT_FALSE(engine::isMemoType(type)) << type;
}

}  // namespace
