// The one reader of decimal fields, under the rules its callers use: the
// catalogue's SIZE (blanks around, 64 bits), a memo pointer (blanks around,
// 32 bits) and a device number in mountinfo (digits alone, nine at most).
#include <gtest/gtest.h>

#include <string>

#include "core/DecimalField.h"

namespace {

using core::DecimalBlanks;
using core::DecimalField;
using core::readDecimalField;

// The answer as one short text: the number, or what the text is instead.
std::string answer(std::string_view text, uint64_t limit, DecimalBlanks blanks) {
  const DecimalField read = readDecimalField(text, limit, blanks);
  switch (read.status) {
    case DecimalField::Status::Number:
      return std::to_string(read.value);
    case DecimalField::Status::Blank:
      return read.value == 0 ? "blank" : "blank with a value";
    case DecimalField::Status::NotANumber:
      return read.value == 0 ? "no number" : "no number with a value";
    case DecimalField::Status::TooLarge:
      return read.value == limit ? "too large" : "too large without the limit";
  }
  return "?";
}

TEST(DecimalFieldTest, EdgeTexts) {
  struct Case {
    std::string text;
    const char* size;    // blanks around, at most 2^64 - 1
    const char* memo;    // blanks around, at most 2^32 - 1
    const char* device;  // digits alone, at most 999999999
  };
  const Case cases[] = {
      {"", "blank", "blank", "blank"},
      {"        ", "blank", "blank", "no number"},
      {"0", "0", "0", "0"},
      {"   12", "12", "12", "no number"},
      {"12   ", "12", "12", "no number"},
      {"  12  ", "12", "12", "no number"},
      {"00000042", "42", "42", "42"},
      {"0000000000000000000000000007", "7", "7", "7"},  // leading zeros never overflow
      {"1 2", "no number", "no number", "no number"},
      {"-5", "no number", "no number", "no number"},
      {"+5", "no number", "no number", "no number"},
      {" -0", "no number", "no number", "no number"},
      {"12ab", "no number", "no number", "no number"},
      {"ab12", "no number", "no number", "no number"},
      {"0x8", "no number", "no number", "no number"},
      {"1.5", "no number", "no number", "no number"},
      {"1e3", "no number", "no number", "no number"},
      {"********", "no number", "no number", "no number"},  // a number too wide for its field
      {"\t12", "no number", "no number", "no number"},
      {"12\t", "no number", "no number", "no number"},
      {std::string("1\0"
                   "2",
                   3),
       "no number", "no number", "no number"},
      {"999999999", "999999999", "999999999", "999999999"},
      {"1000000000", "1000000000", "1000000000", "too large"},
      {"4294967295", "4294967295", "4294967295", "too large"},
      {"4294967296", "4294967296", "too large", "too large"},
      {"9223372036854775807", "9223372036854775807", "too large", "too large"},    // 2^63 - 1
      {"9223372036854775808", "9223372036854775808", "too large", "too large"},    // 2^63
      {"18446744073709551615", "18446744073709551615", "too large", "too large"},  // 2^64 - 1
      {"18446744073709551616", "too large", "too large", "too large"},             // 2^64
      {"18446744073709551620", "too large", "too large", "too large"},
      {"99999999999999999999999", "too large", "too large", "too large"},
      {"99999999999999999999x", "no number", "no number", "no number"},  // letters count beyond the limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(c.text, UINT64_MAX, DecimalBlanks::Around), c.size) << '"' << c.text << '"';
    EXPECT_EQ(answer(c.text, UINT32_MAX, DecimalBlanks::Around), c.memo) << '"' << c.text << '"';
    EXPECT_EQ(answer(c.text, 999999999, DecimalBlanks::Refused), c.device) << '"' << c.text << '"';
  }
}

// Limits below ten: a single digit may already be beyond them.
TEST(DecimalFieldTest, SmallLimits) {
  EXPECT_EQ(answer("0", 0, DecimalBlanks::Refused), "0");
  EXPECT_EQ(answer("1", 0, DecimalBlanks::Refused), "too large");
  EXPECT_EQ(answer("7", 7, DecimalBlanks::Refused), "7");
  EXPECT_EQ(answer("8", 7, DecimalBlanks::Refused), "too large");
  EXPECT_EQ(answer("07", 7, DecimalBlanks::Refused), "7");
  EXPECT_EQ(answer("10", 9, DecimalBlanks::Refused), "too large");
  EXPECT_EQ(answer("99", 99, DecimalBlanks::Refused), "99");
  EXPECT_EQ(answer("100", 99, DecimalBlanks::Refused), "too large");
}

}  // namespace
