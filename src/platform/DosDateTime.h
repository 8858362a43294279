#pragma once
// Packed last-write date and time, the form in which the directory search
// hands them out and the root listing and catalogue dates are made from:
//
//   date: bits 15-9 years since 1980 (0-127), bits 8-5 month (1-12), bits 4-0 day (1-31)
//   time: bits 15-11 hours (0-23), bits 10-5 minutes (0-59), bits 4-0 seconds / 2 (0-29)
//
// Example: 15 March 1994 12:34:56 packs as date 0x1C6F ((14 << 9) | (3 << 5) | 15)
// and time 0x645C ((12 << 11) | (34 << 5) | 28).

#include <cstdint>

struct PackedDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
};

constexpr int kFirstPackedYear = 1980;
constexpr int kLastPackedYear = 2107;

// Packs a broken-down local time. Seconds are halved (rounding down, so the
// unpacked seconds are even). A year outside 1980 to 2107 packs as date 0 and
// time 0; so does a field outside its range (month 0, hour 24, ...).
PackedDateTime packDateTime(int year, int month, int day, int hours, int minutes, int seconds);

inline int packedYear(uint16_t date) { return kFirstPackedYear + (date >> 9); }
inline int packedMonth(uint16_t date) { return (date >> 5) & 0x0F; }
inline int packedDay(uint16_t date) { return date & 0x1F; }
inline int packedHours(uint16_t time) { return time >> 11; }
inline int packedMinutes(uint16_t time) { return (time >> 5) & 0x3F; }
inline int packedSeconds(uint16_t time) { return (time & 0x1F) * 2; }
