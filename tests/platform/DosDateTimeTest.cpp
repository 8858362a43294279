/*
 * Checks that a calendar date and time pack into two 16-bit DOS words and unpack again, and that
 * names match DOS-style wildcard patterns. Each test runs a table of cases through one call and
 * names the failing case in its message.
 */
#include <gtest/gtest.h>

#include "platform/DosDateTime.h"
#include "platform/Wildcard.h"

TEST(DosDateTimeTest, PacksWithinTheRangeAndZeroOutside) {
  struct Case {
    int year, month, day, hours, minutes, seconds;
    uint16_t date, time;
  };
  // Worked row: 1994-03-15 packs as (1994-1980)<<9 | 3<<5 | 15 = 0x1C00 + 0x60 + 0xF = 0x1C6F, and
  // 12:34:56 packs as 12<<11 | 34<<5 | 56/2 = 0x645C. Years 1980 to 2107 pack, and a date outside
  // them or a bad month gives zero in both words.
  const Case cases[] = {
      {1994, 3, 15, 12, 34, 56, 0x1C6F, 0x645C},
      {1994, 3, 15, 12, 34, 57, 0x1C6F, 0x645C},  // odd seconds round down
      {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
      {2107, 12, 31, 23, 59, 58, 0xFF9F, 0xBF7D},
      {1979, 12, 31, 23, 59, 59, 0, 0},
      {2108, 1, 1, 0, 0, 0, 0, 0},
      {1994, 13, 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const PackedDateTime packed = packDateTime(c.year, c.month, c.day, c.hours, c.minutes, c.seconds);
    EXPECT_EQ(packed.date, c.date) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(packed.time, c.time) << c.hours << ":" << c.minutes << ":" << c.seconds;
  }
  // Packs one value and reads each field back out.
  const PackedDateTime back = packDateTime(2001, 1, 2, 9, 5, 0);
  EXPECT_EQ(packedYear(back.date), 2001);
  EXPECT_EQ(packedMonth(back.date), 1);
  EXPECT_EQ(packedDay(back.date), 2);
  EXPECT_EQ(packedHours(back.time), 9);
  EXPECT_EQ(packedMinutes(back.time), 5);
  EXPECT_EQ(packedSeconds(back.time), 0);
}

TEST(WildcardTest, Patterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // Letter case must agree, and "*.*" also matches a name with no dot at all.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", ".hidden", true},
      {"*", "A.TXT", true},
      {"*.TXT", "A.TXT", true},
      {"*.TXT", "A.TXT.BAK", false},
      {"*.TXT", "a.txt", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"~CD*.*", "~CD000041.DBF", true},
      {"~CD*.*", "CD000041.DBF", false},
      {"A*B*C", "AxxBxxBxC", true},
      {"A*B*C", "AxxBxxBx", false},
      {"", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
