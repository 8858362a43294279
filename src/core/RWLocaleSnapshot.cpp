/*
 * Formats numbers, dates and times with snprintf into fixed buffers. It parses integers and reals
 * by hand, skipping leading blanks and stopping at the first character that is not a digit.
 */
#include "core/RWLocaleSnapshot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

RWCString RWLocaleSnapshot::asString(long value) const {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%ld", value);
  return RWCString(digits);
}

RWCString RWLocaleSnapshot::asString(double value, int decimals) const {
  char text[64];
  if (decimals > 0) {
    std::snprintf(text, sizeof text, "%.*f", decimals > 15 ? 15 : decimals, value);
    return RWCString(text);
  }
  // With no decimals asked, six are printed and trimmed: 2.5 prints "2.500000" and becomes "2.5";
  // 3.0 loses its zeros and then its point, giving "3".
  std::snprintf(text, sizeof text, "%.6f", value);
  RWCString result(text);
  size_t end = result.length();
  while (end > 0 && result[end - 1] == '0') --end;
  if (end > 0 && result[end - 1] == '.') --end;
  return result.truncate(end);
}

long RWLocaleSnapshot::parseInt(const char* text) {
  if (!text) return 0;
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = (*text++ == '-');
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    // Saturate rather than overflow on absurdly long digit runs.
    if (value > (2147483647L - (*text - '0')) / 10) {
      value = 2147483647L;
      continue;
    }
    value = value * 10 + (*text - '0');
  }
  // A saturated negative text gives -2147483647.
  return negative ? -value : value;
}

double RWLocaleSnapshot::parseReal(const char* text) {
  if (!text) return 0.0;
  while (*text == ' ') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = (*text++ == '-');
  double value = 0.0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  if (*text == '.') {
    double scale = 0.1;
    for (++text; *text >= '0' && *text <= '9'; ++text, scale /= 10) value += (*text - '0') * scale;
  }
  return negative ? -value : value;
}

RWCString RWLocaleSnapshot::asDate(int day, int month, int year) const {
  char text[32];
  // Only years 1901 to 1999 are shortened: 1994 gives "94", while 2001 and 1900 keep four digits.
  if (year >= 1901 && year <= 1999) {
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month, day, year % 100);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", month, day, year);
  }
  return RWCString(text);
}

RWCString RWLocaleSnapshot::asTime(int hours, int minutes, int seconds) const {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  return RWCString(text);
}
