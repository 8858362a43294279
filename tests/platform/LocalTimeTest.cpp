#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/posix/LocalTime.h"

// The cached conversion must agree with the C library's at every second,
// across daylight-saving changes in both directions. The years used here
// (2030, 2031) are used by no other test, so the cache they fill cannot
// mislead another test after the zone is put back.
TEST(LocalTimeTest, AgreesWithTheLibraryAcrossZoneChanges) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  struct tm start = {};
  start.tm_year = 2030 - 1900;
  start.tm_mday = 1;
  start.tm_isdst = -1;
  const time_t first = mktime(&start);
  int mismatches = 0;
  // A step that is not a divisor of the quarter hour meets every second of
  // a bucket in turn; about 160,000 samples over two years.
  for (time_t t = first; t < first + 2 * 366 * 86400L && mismatches < 5; t += 397) {
    struct tm local;
    localtime_r(&t, &local);
    const PackedDateTime want = packDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                             local.tm_hour, local.tm_min, local.tm_sec);
    const PackedDateTime got = packedLocalTime(t);
    if (got.date != want.date || got.time != want.time) {
      ADD_FAILURE() << "at " << t;
      ++mismatches;
    }
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// Times that jump back and forth between days, around the ends of the
// packed years (1980 to 2107) and before 1970 each agree with the library:
// no day kept from the time before leaks into the next.
TEST(LocalTimeTest, AgreesWithTheLibraryInAnyOrder) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  const time_t times[] = {
      315529199,   // 1979-12-31 22:59:59 UTC: the last second before 1980 there
      315529200,   // 1980-01-01 00:00:00 local
      315529199,   // back again
      -1,          // before 1970
      86399,       // 1970-01-02 00:59:59 local
      4354819199,  // 2107-12-31 23:59:59 UTC: 2108 already there
      4354815599,  // the last second of 2107 there
      4354815600,  // the first of 2108
      1900000000,  // 2030
      1899990000,  // the day before, earlier
      1900086399,  // the day after
      1900000001,
  };
  for (const time_t t : times) {
    struct tm local;
    localtime_r(&t, &local);
    const PackedDateTime want = packDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                             local.tm_hour, local.tm_min, local.tm_sec);
    const PackedDateTime got = packedLocalTime(t);
    EXPECT_EQ(got.date, want.date) << "at " << t;
    EXPECT_EQ(got.time, want.time) << "at " << t;
  }
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

// The same second converted again gives what it gave, until the zone
// changes: a second remembered in one zone is not answered in another.
TEST(LocalTimeTest, TheSameSecondAgainFollowsAZoneChange) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  const time_t second = 1950000000;  // 2031-10-17, a year no other test uses alike
  for (const char* zone : {"CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0"}) {
    setenv("TZ", zone, 1);
    tzset();
    forgetLocalOffsets();
    struct tm local;
    localtime_r(&second, &local);
    const PackedDateTime want = packDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                             local.tm_hour, local.tm_min, local.tm_sec);
    for (int again = 0; again < 2; ++again) {
      const PackedDateTime got = packedLocalTime(second);
      EXPECT_EQ(got.date, want.date) << zone << ", conversion " << again;
      EXPECT_EQ(got.time, want.time) << zone << ", conversion " << again;
    }
  }
  forgetLocalOffsets();
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}
