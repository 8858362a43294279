#pragma once
// The time zone in which this process turns file times into local dates and
// times (the root listing, a catalogue's DATE, a table header's date), and
// the small text file in which a data directory keeps its own zone for good,
// so that a run with another TZ in its environment lists every disc alike.
//
// Zone file: plain text; the first line that is neither empty nor begins with
// "#" holds the zone, blanks around it ignored. A zone is an IANA name
// ("Europe/Berlin", "Etc/UTC") or a POSIX rule ("CET-1CEST,M3.5.0,M10.5.0/3").
//
// Implemented under platform/posix.

#include <string>

// The zone in effect for this process: TZ when set (a leading ":" dropped),
// else the system's zone by its IANA name (the link /etc/localtime, else
// /etc/timezone), else the rule the system's zone file ends with, else
// "UTC0".
std::string currentTimeZone();

// True when `zone` is an IANA name whose zone file this machine holds (under
// TZDIR, else /usr/share/zoneinfo) or a POSIX rule (a name of three or more
// letters, or one in "<...>", followed by an offset).
bool isKnownTimeZone(const std::string& zone);

// Makes `zone` the zone of every local time this process converts from now
// on (and of the programs it starts); the empty text goes back to the
// system's zone.
void useTimeZone(const std::string& zone);

// The zone held by the zone file `hostPath`; empty when the file is missing,
// unreadable or holds no zone line.
std::string readTimeZoneFile(const std::string& hostPath);

// Writes `zone` into a new zone file `hostPath` (replacing any file), with a
// comment line saying what it is; false when it cannot be written.
bool writeTimeZoneFile(const std::string& hostPath, const std::string& zone);
