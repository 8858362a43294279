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
