/*
 * Checks RWCString's byte-string operations and RWLocaleSnapshot's number, date and time
 * formatting. Strings keep embedded zero bytes when given a length, compare bytes as unsigned
 * values and upper-case only a to z. parseInt skips leading blanks, stops at the first non-digit
 * and gives 0 when the text starts with no digits.
 */
#include <gtest/gtest.h>

#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"

TEST(RWCStringTest, StripReplaceAndUpperCase) {
  EXPECT_EQ(RWCString("  A1  ").strip(), "A1");
  EXPECT_EQ(RWCString("     ").strip(), "");
  RWCString command("SWAPCD %DRIVE%: %DISKNUM%");
  // index finds the placeholder, and replace swaps its 7 bytes for E, leaving the text after it in
  // place.
  command.replace(command.index("%DRIVE%"), 7, "E");
  EXPECT_EQ(command, "SWAPCD E: %DISKNUM%");
  // Only a to z change: code page 437 letters such as 0x81 (u umlaut) stay.
  RWCString mixed("abz\x81{");
  EXPECT_EQ(mixed.toUpper(), "ABZ\x81{");
  EXPECT_EQ(RWCString("abc").substr(5), "");
  EXPECT_EQ(RWCString("a\0b", 3).length(), 3u);
}

TEST(RWCStringTest, ComparesBytesUnsigned) {
  // 0x81 sorts after Z only when bytes compare unsigned; as a signed char it would come first.
  EXPECT_LT(RWCString("Z"), RWCString("\x81"));
  EXPECT_LT(RWCString("AB"), RWCString("ABC"));
}

TEST(RWLocaleSnapshotTest, IntegersAndDates) {
  RWLocaleSnapshot locale;
  EXPECT_EQ(locale.asString(-5L), "-5");
  EXPECT_EQ(locale.asString(1234567L), "1234567");
  EXPECT_EQ(RWLocaleSnapshot::parseInt("  -12x3"), -12);
  EXPECT_EQ(RWLocaleSnapshot::parseInt("abc"), 0);
  EXPECT_EQ(RWLocaleSnapshot::parseInt("***"), 0);
  // The year width differs across these cases: 1994 gives 94, while 2001 and 1900 keep all four
  // digits.
  EXPECT_EQ(locale.asDate(15, 3, 1994), "03/15/94");
  EXPECT_EQ(locale.asDate(2, 1, 2001), "01/02/2001");
  EXPECT_EQ(locale.asDate(1, 1, 1900), "01/01/1900");
  EXPECT_EQ(locale.asTime(9, 5, 0), "09:05:00");
  EXPECT_EQ(locale.asString(2.5, 0), "2.5");
  EXPECT_EQ(locale.asString(2.0, 0), "2");
  EXPECT_EQ(locale.asString(2.5, 2), "2.50");
}
