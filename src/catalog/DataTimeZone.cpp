/*
 * Applies the data directory's recorded time zone to this process, first recording the zone in
 * effect when an empty zone is read.
 */
#include "catalog/DataTimeZone.h"

#include <optional>
#include <string>

#include "platform/HostPath.h"
#include "platform/TimeZone.h"

namespace catalog {

RWCString keepDataTimeZone() {
  const std::optional<std::string> host = hostPath(kTimeZoneFile);
  if (!host) return RWCString();
  std::string zone = readTimeZoneFile(*host);
  if (zone.empty()) {
    // The write's result is not checked, so the check goes on in this zone either way.
    zone = currentTimeZone();
    writeTimeZoneFile(*host, zone);
  }
  if (!isKnownTimeZone(zone)) {
    return RWCString(kTimeZoneFile) + " names no time zone known here: " + RWCString(zone.c_str());
  }
  useTimeZone(zone);
  return RWCString();
}

}  // namespace catalog
