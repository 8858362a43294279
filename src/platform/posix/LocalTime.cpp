#include "platform/posix/LocalTime.h"

#include <array>
#include <climits>
#include <cstdint>

namespace {

// localtime_r takes a lock and searches the zone's transitions for every
// call; a scan converts one time per file. Zone offsets change at most once
// within a quarter of an hour, so the offset found at both ends of such a
// bucket holds for every second inside it, and the calendar arithmetic can be
// done here.
constexpr time_t kBucketSeconds = 900;
constexpr size_t kCacheSlots = 64;

struct OffsetSlot {
  time_t bucket = -1;
  long offset = 0;
  bool valid = false;
};

thread_local std::array<OffsetSlot, kCacheSlots> offsetCache;

bool localOffset(time_t seconds, long& offset) {
  struct tm local;
  if (!localtime_r(&seconds, &local)) return false;
  offset = local.tm_gmtoff;
  return true;
}

// Finds the zone offset for `seconds`; false when the bucket holds a change
// of offset (the caller then converts that one time the slow way).
bool cachedOffset(time_t seconds, long& offset) {
  const time_t bucket =
      seconds >= 0 ? seconds / kBucketSeconds : (seconds - kBucketSeconds + 1) / kBucketSeconds;
  OffsetSlot& slot = offsetCache[static_cast<size_t>(bucket) % kCacheSlots];
  if (slot.bucket != bucket) {
    long atStart = 0, atEnd = 0;
    slot.bucket = bucket;
    slot.valid = localOffset(bucket * kBucketSeconds, atStart) &&
                 localOffset(bucket * kBucketSeconds + kBucketSeconds - 1, atEnd) && atStart == atEnd;
    slot.offset = atStart;
  }
  offset = slot.offset;
  return slot.valid;
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void civilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // March = 0
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// The last time converted on this thread and what it gave: the files of a
// disc written together share their second, and a scan converts the time of
// every file in turn.
struct LastConversion {
  time_t seconds = 0;
  PackedDateTime packed;
  bool known = false;
};

thread_local LastConversion lastConversion;

PackedDateTime convertedLocalTime(time_t seconds) {
  long offset = 0;
  if (!cachedOffset(seconds, offset)) {
    struct tm local;
    if (!localtime_r(&seconds, &local)) return {};
    return packDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec);
  }
  const int64_t localSeconds = static_cast<int64_t>(seconds) + offset;
  // Files of one disc share their days: the last day's start and packed
  // date are kept, so a time within it costs a subtraction and three
  // divisions by constants.
  thread_local int64_t dayStart = INT64_MIN;
  thread_local PackedDateTime day;
  if (dayStart == INT64_MIN || localSeconds < dayStart || localSeconds - dayStart >= 86400) {
    int64_t days = localSeconds / 86400;
    if (localSeconds % 86400 < 0) --days;
    int year = 0, month = 0, dayOfMonth = 0;
    civilFromDays(days, year, month, dayOfMonth);
    dayStart = days * 86400;
    day = packDateTime(year, month, dayOfMonth, 0, 0, 0);
  }
  // A day outside the packed years has neither date nor time.
  if (day.date == 0) return {};
  const int secondOfDay = static_cast<int>(localSeconds - dayStart);
  PackedDateTime packed = day;
  packed.time = static_cast<uint16_t>((secondOfDay / 3600) << 11 | (secondOfDay / 60 % 60) << 5 |
                                      (secondOfDay % 60) / 2);
  return packed;
}

}  // namespace

void forgetLocalOffsets() {
  offsetCache.fill(OffsetSlot());
  lastConversion = LastConversion();
}

PackedDateTime packedLocalTime(time_t seconds) {
  if (lastConversion.known && lastConversion.seconds == seconds) return lastConversion.packed;
  const PackedDateTime packed = convertedLocalTime(seconds);
  lastConversion = LastConversion{seconds, packed, true};
  return packed;
}
