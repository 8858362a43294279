#include <gtest/gtest.h>

#include "FindPattern.h"

namespace {

constexpr size_t kNameWidth = 12;

struct MatchCase {
  const char* pattern;
  FindPattern::Case letterCase;
  const char* name;  // a stored name without its trailing blanks
  bool want;
};

constexpr auto I = FindPattern::Case::Ignore;
constexpr auto E = FindPattern::Case::Exact;

const MatchCase kMatchCases[] = {
    {"README.TXT", I, "README.TXT", true},
    {"README.TXT", I, "README.TX", false},  // a stored name that is a prefix of the pattern
    {"README", I, "README.TXT", false},     // the pattern is a prefix of the name
    {"README.TXT", I, "XREADME.TXT", false},
    {"readme.txt", I, "README.TXT", true},
    {"README.TXT", I, "ReadMe.Txt", true},
    {"readme.txt", E, "README.TXT", false},
    {"ReadMe.Txt", E, "ReadMe.Txt", true},
    {"*.DOC", I, "LETTER.DOC", true},
    {"*.DOC", I, ".DOC", true},  // "*" stands for nothing too
    {"*.DOC", I, "LETTER.DOCX", false},
    {"*.doc", E, "LETTER.DOC", false},
    {"SETUP*", I, "SETUP", true},
    {"SETUP*", I, "SETUP.EXE", true},
    {"SETUP*", I, "XSETUP.EXE", false},
    {"DATA00??.DAT", I, "DATA0001.DAT", true},
    {"DATA00??.DAT", I, "DATA001.DAT", false},  // "?" is exactly one character
    {"DATA00??.DAT", I, "DATA00001.DAT", false},
    {"?EADME.TXT", I, "README.TXT", true},
    {"READM?.TXT", I, "README.TXT", true},
    {"README.TX?", I, "README.TXT", true},
    {"README.TX?", I, "README.TX", false},
    {"CHAP*.HTM", I, "CHAP01.HTM", true},
    {"CHAP*.HTM", I, "CHAP.HTM", true},
    {"CHAP*.HTM", I, "CHAP01.HTML", false},
    {"*A*A*", I, "BANANA", true},
    {"*A*A*A*A", I, "BANANA", false},
    {"**A***N**", I, "BANAN", true},
    {"*", I, "", true},          // the all-blank name
    {"*.*", I, "README", true},  // every name, a name without a dot too
    {"*.*", I, "", true},
    {"?", I, "", false},
    {"MY FILE.TXT", I, "MY FILE.TXT", true},  // blanks inside names
    {"MY*.TXT", I, "MY FILE.TXT", true},
    {"MY?FILE.TXT", I, "MY FILE.TXT", true},
    {"MYFILE.TXT", I, "MY FILE.TXT", false},
    {"VERYLONGNAME.TXT", I, "VERYLONGNAME", true},  // the name was cut to 12 characters
    {"verylongname.txt", I, "VERYLONGNAME", true},
    {"VERYLONGNAME.TXT", I, "VERYLONGNAM", false},  // 11 characters: not a cut name
    {"VERYLONGNAMX.TXT", I, "VERYLONGNAME", false},
    {"VERYLONG*.TEXT", I, "VERYLONGNAME", true},  // longer than 12 even without the "*"
    {"VERY*.TXT", I, "VERYLONGNAME", false},      // fits in 12: matched whole
    {"12345678.901", I, "12345678.901", true},    // exactly 12 characters
    {"12345678.9012", I, "12345678.901", true},
    {"\x82T\x82.TXT", I, "\x90T\x90.TXT", true},  // code page 437 letters with both cases
    {"\x82T\x82.TXT", E, "\x90T\x90.TXT", false},
    {"\x83.TXT", I, "A.TXT", false},  // an accent is not a case
};

TEST(FindPatternTest, MatchesStoredNames) {
  for (const MatchCase& c : kMatchCases) {
    FindPattern pattern(c.pattern, c.letterCase);
    EXPECT_EQ(pattern.matchesStoredName(c.name, kNameWidth), c.want)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\""
        << (c.letterCase == E ? " exact case" : "");
  }
}

// Patterns too long for one bit per position take the general way.
TEST(FindPatternTest, LongPatternsMatchAsShortOnesDo) {
  const std::string seventy(70, 'B');
  const std::string lower(70, 'b');
  struct Case {
    std::string pattern, text;
    bool whole, beginning;
  };
  const Case cases[] = {
      {std::string(70, '?'), seventy, true, true},
      {std::string(70, '?'), seventy.substr(1), false, true},
      {std::string(70, '?'), seventy + "B", false, false},
      {"A*" + seventy, "AXY" + seventy, true, true},
      {"A*" + seventy, "AXY" + seventy + "C", false, true},
      {"A**" + seventy, "A" + seventy, true, true},
      {seventy, lower, true, true},
      {seventy + "C", lower, false, true},
      {"C" + seventy, lower, false, false},
  };
  for (const Case& c : cases) {
    FindPattern pattern(c.pattern, I);
    EXPECT_EQ(pattern.matches(c.text), c.whole) << c.pattern << " / " << c.text;
    EXPECT_EQ(pattern.matchesBeginning(c.text), c.beginning) << c.pattern << " / " << c.text;
  }
}

struct PrefixCase {
  const char* pattern;
  const char* want;
};

const PrefixCase kPrefixCases[] = {
    {"README.TXT", "README.TXT"},
    {"SETUP*", "SETUP"},
    {"DATA00??.DAT", "DATA00"},
    {"*.DOC", ""},
    {"?EADME", ""},
    {"*.*", ""},
    {"MY FILE*", "MY FILE"},
};

TEST(FindPatternTest, LiteralPrefixStopsAtTheFirstWildcard) {
  for (const PrefixCase& c : kPrefixCases)
    EXPECT_EQ(FindPattern(c.pattern, I).literalPrefix(), c.want) << "pattern \"" << c.pattern << "\"";
}

TEST(FindPatternTest, CaseVariantsAreAscendingAndFoldAlike) {
  EXPECT_EQ(FindPattern::caseVariants('r'), (std::vector<uint8_t>{'R', 'r'}));
  EXPECT_EQ(FindPattern::caseVariants('R'), (std::vector<uint8_t>{'R', 'r'}));
  EXPECT_EQ(FindPattern::caseVariants('1'), (std::vector<uint8_t>{'1'}));
  EXPECT_EQ(FindPattern::caseVariants('_'), (std::vector<uint8_t>{'_'}));
  EXPECT_EQ(FindPattern::caseVariants(0x82), (std::vector<uint8_t>{0x82, 0x90}));  // e acute
  EXPECT_EQ(FindPattern::caseVariants(0x83), (std::vector<uint8_t>{0x83}));        // a circumflex: no capital
}

}  // namespace
