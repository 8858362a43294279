/*
 * Checks that core::upperCased changes only ASCII a to z and keeps the length, with blanks,
 * digits, signs, code page 437 bytes such as 0x81 and embedded zero bytes left as they are.
 */
#include <gtest/gtest.h>

#include "core/UpperCase.h"

namespace {

TEST(UpperCaseTest, UpperCased) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"blanks only", "   ", "   "},
      {"blanks kept", " cd 1 ", " CD 1 "},
      {"already upper", "FILENAME", "FILENAME"},
      {"mixed", "FileName_2", "FILENAME_2"},
      {"signs and digits", "-+09.x", "-+09.X"},
      {"code page 437 byte kept",
       "\x81"
       "a",
       "\x81"
       "A"},
      {"zero byte kept", std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(core::upperCased(c.text), c.expected) << c.what;
}

}  // namespace
