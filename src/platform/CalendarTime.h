#pragma once
// Clock readings and conversions between Unix seconds and calendar texts.
//
// Implemented under platform/posix.

#include <cstdint>
#include <string>

// A day of the calendar: year (e.g. 2026), month 1..12, day 1..31.
struct CivilDate {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// Today in local time.
CivilDate localToday();

// Now, as an ISO 8601 UTC time: "2026-12-14T10:38:44Z".
std::string currentIsoTime();

// The local calendar date of `seconds` since 1970: "2026-12-14"; empty when
// it cannot be converted.
std::string isoLocalDate(int64_t seconds);

// Seconds since 1970 of local midnight starting the day `year`-`month`-`day`;
// false when the date does not exist or cannot be converted.
bool localMidnight(int year, int month, int day, int64_t& seconds);
