#pragma once
// The root listing: the text that identifies a disc. One line per entry of
// the drive's root directory, in the order of the directory search, names
// beginning with "." left out. Each line, with no separators:
//   name; for a file only, its size in decimal digits; the last-write date as
//   MM/DD/YY (years 1901-1999) or MM/DD/YYYY; the time as HH:MM:SS; CR LF.
// Examples: "README.TXT123403/15/9412:34:56\r\n" (file, 1234 bytes),
//           "DATA01/02/200109:05:00\r\n" (directory).
// A packed date of 0 (a stamp outside 1980 to 2107) shows as 00/00/80 00:00:00.

#include "catalog/FileFinder.h"
#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"

// Appends the line of the finder's current entry to `listing`.
void appendListingLine(RWCString& listing, const FileFinder& entry, const RWLocaleSnapshot& locale);

// The listing of the root of drive `driveLetter` (files and directories); the
// empty text when the drive has no directory, may not be searched or holds
// nothing but names beginning with ".". When the root could not be opened or
// read to its end for another reason (a device error, no descriptors left),
// `*readError` (when given) receives the system's error number, else 0: the
// listing is then partial and identifies nothing.
RWCString rootListing(char driveLetter, const RWLocaleSnapshot& locale, int* readError = nullptr);
