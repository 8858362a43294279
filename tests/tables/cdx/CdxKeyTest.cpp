/*
 * Checks the key builders of CdxKey against exact bytes. Numeric and date fields become 8-byte
 * keys compared as hex. Numeric keys must order like their values and convert back through value.
 * Character keys are padded or cut, and logical fields map to T or F.
 */
#include <gtest/gtest.h>

#include "tables/cdx/CdxKey.h"

namespace engine {
namespace {

// Writes each byte as two upper-case hex digits with blanks between, e.g. bytes 0x80 0x01 become
// "80 01", the form the expected keys use.
std::string hex(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

struct NumericCase {
  const char* field;
  const char* key;
};

TEST(CdxKeyTest, NumericFieldsKeyAsSignAdjustedBigEndianDoubles) {
  // Blank, asterisk-filled, negative-zero and malformed fields all give the same key as a zero
  // field.
  const NumericCase kCases[] = {
      {"  0", "80 00 00 00 00 00 00 00"},        {"  1", "BF F0 00 00 00 00 00 00"},
      {" 42", "C0 45 00 00 00 00 00 00"},        {"999", "C0 8F 38 00 00 00 00 00"},
      {" -1", "40 0F FF FF FF FF FF FF"},        {"-99", "3F A7 3F FF FF FF FF FF"},
      {"     42.42", "C0 45 35 C2 8F 5C 28 F6"}, {"   ", "80 00 00 00 00 00 00 00"},
      {"***", "80 00 00 00 00 00 00 00"},        {" -0", "80 00 00 00 00 00 00 00"},
      {"1 2", "80 00 00 00 00 00 00 00"},
  };
  for (const NumericCase& c : kCases) {
    EXPECT_EQ(hex(CdxKey::numericField(c.field)), c.key) << "field '" << c.field << "'";
  }
}

TEST(CdxKeyTest, NumericKeysSortAsTheirValues) {
  const double kAscending[] = {-1e300, -1234.5, -1, -0.5, 0, 0.01, 1, 42, 42.42, 999, 1e300};
  // Compares each value with the next one, so the whole list must be in order; value must also
  // recover each number exactly.
  for (size_t i = 0; i + 1 < sizeof kAscending / sizeof *kAscending; ++i) {
    EXPECT_LT(CdxKey::numeric(kAscending[i]), CdxKey::numeric(kAscending[i + 1])) << kAscending[i];
    EXPECT_EQ(CdxKey::value(CdxKey::numeric(kAscending[i])), kAscending[i]);
  }
}

struct DateCase {
  const char* field;
  int64_t julianDay;  // -1: the empty date's key
  const char* key;    // nullptr: not checked
};

TEST(CdxKeyTest, DatesKeyAsJulianDayNumbers) {
  const DateCase kCases[] = {
      {"19010101", 2415386, nullptr},
      {"19940315", 2449427, "C1 42 B0 09 80 00 00 00"},
      {"20380119", 2465443, nullptr},
      {"20000229", 2451604, nullptr},
      {"        ", -1, "80 00 00 00 00 00 00 00"},
      {"19990230", -1, nullptr},  // not a calendar date
      {"1999AB01", -1, nullptr},
  };
  for (const DateCase& c : kCases) {
    std::string key = CdxKey::dateField(c.field);
    // For the blank field and the invalid dates the expected value is 0.0, the value of the empty
    // date's key.
    double want = c.julianDay < 0 ? 0.0 : static_cast<double>(c.julianDay);
    EXPECT_EQ(CdxKey::value(key), want) << c.field;
    if (c.key) {
      EXPECT_EQ(hex(key), c.key) << c.field;
    }
  }
}

TEST(CdxKeyTest, CharacterAndLogicalKeys) {
  EXPECT_EQ(CdxKey::character("README.TXT", 12), "README.TXT  ");
  EXPECT_EQ(CdxKey::character("A_VERY_LONG_NAME.TXT", 12), "A_VERY_LONG_");
  EXPECT_EQ(CdxKey::logicalField('T'), "T");
  EXPECT_EQ(CdxKey::logicalField('y'), "T");
  EXPECT_EQ(CdxKey::logicalField(' '), "F");
  EXPECT_EQ(CdxKey::logicalField('?'), "F");
  // Character keys pad with a blank and numeric keys with a zero byte, the same pads the node
  // tests pass to CdxNode.
  EXPECT_EQ(CdxKey::padByte('C'), ' ');
  EXPECT_EQ(CdxKey::padByte('N'), '\0');
}

}  // namespace
}  // namespace engine
