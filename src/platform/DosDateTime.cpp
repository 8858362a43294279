/*
 * Packs a broken-down local time into the 16-bit date and time words of DosDateTime.h, or into two
 * zeros when any field is out of range.
 */
#include "platform/DosDateTime.h"

PackedDateTime packDateTime(int year, int month, int day, int hours, int minutes, int seconds) {
  const bool fits = year >= kFirstPackedYear && year <= kLastPackedYear && month >= 1 && month <= 12 &&
                    day >= 1 && day <= 31 && hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59 &&
                    seconds >= 0 && seconds <= 61;
  if (!fits) return {};
  // A leap second (60, 61) stays within the 5-bit field as 29.
  const int halfSeconds = seconds / 2 > 29 ? 29 : seconds / 2;
  PackedDateTime packed;
  // For 1 January 2000 the date is (20 << 9) | (1 << 5) | 1 = 0x2821; the day is checked only
  // against 1 to 31, not against the month's length.
  packed.date = static_cast<uint16_t>(((year - kFirstPackedYear) << 9) | (month << 5) | day);
  packed.time = static_cast<uint16_t>((hours << 11) | (minutes << 5) | halfSeconds);
  return packed;
}
