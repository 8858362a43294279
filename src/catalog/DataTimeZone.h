#pragma once
// The data directory's own time zone, kept for good in the text file
// CTL\TIMEZONE (see platform/TimeZone.h for its form). korvett records the
// zone in effect when it makes the data directory; a data directory without
// the file gets the zone of its first check. Every check converts file times
// in that zone, whatever TZ its environment holds, so that a disc's root
// listing, and with it the disc's identity, never depends on who runs it.

#include "core/RWCString.h"

namespace catalog {

constexpr const char* kTimeZoneFile = "CTL\\TIMEZONE";

// Makes the data directory's zone the zone of this process, recording the
// zone in effect first when the directory has none (a directory that cannot
// be written is checked in the zone in effect). The empty text on success;
// otherwise what is wrong, for the check's abort message, and nothing
// changed: "CTL\TIMEZONE names no time zone known here: " + its text.
RWCString keepDataTimeZone();

}  // namespace catalog
