#pragma once
// RWLocaleSnapshot: the formatting conventions of the process's locale.
//
// The program never changes its locale, so the snapshot is always the plain
// default one: integers as decimal digits with "-" before negatives and no
// grouping, upper-casing of the letters a to z only, and the date and time
// texts of a root listing.

#include <cstdint>

#include "core/RWCString.h"

class RWLocaleSnapshot {
 public:
  // "-5", "1234567": plain digits, no grouping.
  RWCString asString(long value) const;
  // A real with exactly `decimals` digits after the point; with 0 decimals,
  // up to six decimals with trailing zeros (and a bare point) removed.
  RWCString asString(double value, int decimals) const;

  // Decimal integer conversion: leading blanks skipped, an optional sign,
  // then digits up to the first other character; no digit gives 0.
  static long parseInt(const char* text);
  // Real conversion with the same leading rules; a "." starts the decimals.
  static double parseReal(const char* text);

  static char toUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  // Root listing forms: month "/" day "/" year, where the year has two digits
  // for 1901 to 1999 and four otherwise ("03/15/94", "01/02/2001").
  RWCString asDate(int day, int month, int year) const;
  // "09:05:00".
  RWCString asTime(int hours, int minutes, int seconds) const;
};
