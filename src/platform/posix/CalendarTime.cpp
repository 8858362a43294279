/*
 * Converts between the system clock and calendar dates: the current UTC time as ISO 8601 text,
 * today's local date, the local date of a count of seconds, and the seconds of a date's local
 * midnight. Each function uses the reentrant gmtime_r or localtime_r and gives an empty string, a
 * 1900-01-01 date or false when the conversion fails.
 */
#include "platform/CalendarTime.h"

#include <cstdio>
#include <ctime>

std::string currentIsoTime() {
  const time_t now = time(nullptr);
  struct tm parts {};
  if (!gmtime_r(&now, &parts)) return std::string();
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

CivilDate localToday() {
  const time_t now = time(nullptr);
  struct tm parts {};
  if (!localtime_r(&now, &parts)) return CivilDate{1900, 1, 1};
  // tm_year counts from 1900 and tm_mon from 0; for example, tm_year 124 with tm_mon 2 becomes
  // 2024-03.
  return CivilDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

std::string isoLocalDate(int64_t seconds) {
  const auto when = static_cast<time_t>(seconds);
  struct tm parts {};
  if (!localtime_r(&when, &parts)) return std::string();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

bool localMidnight(int year, int month, int day, int64_t& seconds) {
  struct tm parts {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  // -1 lets mktime decide whether daylight saving applies at that midnight.
  parts.tm_isdst = -1;
  const time_t when = mktime(&parts);
  if (when == static_cast<time_t>(-1)) return false;
  // mktime normalises 31 February into March: such a date does not exist.
  if (parts.tm_mday != day || parts.tm_mon != month - 1) return false;
  seconds = when;
  return true;
}
