#include "catalog/FileFinder.h"

#include <optional>

#include "platform/DosDateTime.h"
#include "platform/HostPath.h"

void FileFinder::includeDirectories(bool include) {
  if (include) {
    searchAttributes_ |= kAttrDirectory;
  } else {
    searchAttributes_ &= static_cast<uint8_t>(~kAttrDirectory);
  }
}

bool FileFinder::first(const RWCString& pattern) {
  // The directory part ends after the last backslash, or after the drive's
  // colon ("E:*.*"); the rest is the name pattern.
  size_t split = pattern.view().rfind('\\');
  if (split != RWCString::kNotFound) {
    ++split;
  } else {
    split = pattern.length() >= 2 && pattern[1] == ':' ? 2 : 0;
  }
  const std::optional<std::string> host = hostPath(pattern.view().substr(0, split));
  if (!host) {
    search_.end();
    return true;
  }
  const std::string names(pattern.view().substr(split));
  return !search_.start(host->empty() ? "." : *host, names.empty() ? "*.*" : names, searchAttributes_);
}

bool FileFinder::firstBelow(const FileFinder& parent) {
  return !search_.startBelow(parent.search_, "*.*", searchAttributes_);
}

bool FileFinder::next() { return !search_.next(); }

CalendarDate FileFinder::date() const {
  const uint16_t packed = packedDate();
  return {packedDay(packed), packedMonth(packed), packedYear(packed)};
}

TimeOfDay FileFinder::time() const {
  const uint16_t packed = packedTime();
  return {packedHours(packed), packedMinutes(packed), packedSeconds(packed)};
}
