#pragma once
// Conversion of a file's last-write time (seconds since 1970, UTC) to the
// packed local date and time of the directory search. Internal to the posix
// directory search.

#include <ctime>

#include "platform/DosDateTime.h"

// The packed local date and time of `seconds`; date 0 and time 0 when the
// local year lies outside 1980 to 2107 or the time cannot be converted.
PackedDateTime packedLocalTime(time_t seconds);

// Forgets the zone offsets remembered so far; called when the zone changes.
void forgetLocalOffsets();
