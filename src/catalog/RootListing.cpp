/*
 * Builds a disc's root listing: rootListing walks the drive's root with a FileFinder and has
 * appendListingLine format each entry it keeps, then reports the search's error number.
 */
#include "catalog/RootListing.h"

void appendListingLine(RWCString& listing, const FileFinder& entry, const RWLocaleSnapshot& locale) {
  listing += entry.name();
  // Sizes are 64-bit on this machine; long holds them.
  if (!entry.isDirectory()) listing += locale.asString(static_cast<long>(entry.size()));
  const CalendarDate date = entry.date();
  const TimeOfDay time = entry.time();
  listing += locale.asDate(date.day, date.month, date.year);
  listing += locale.asTime(time.hours, time.minutes, time.seconds);
  listing += "\r\n";
}

RWCString rootListing(char driveLetter, const RWLocaleSnapshot& locale, int* readError) {
  RWCString listing;
  FileFinder finder;
  finder.includeDirectories(true);
  const RWCString pattern = RWCString(1, driveLetter) + ":\\*.*";
  // first() and next() return true once the search has no more entries, so the loop runs while
  // `none` is false.
  for (bool none = finder.first(pattern); !none; none = finder.next()) {
    const RWCString name = finder.name();
    // The null check keeps an empty name from being indexed.
    if (!name.isNull() && name[0] == '.') continue;
    appendListingLine(listing, finder, locale);
  }
  // Read after the loop, so a search that stopped early marks the listing partial.
  if (readError) *readError = finder.error();
  return listing;
}
