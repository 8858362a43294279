#include "catalog/FileFinder.h"

#include <optional>
#include <utility>

#include "platform/Cp437.h"
#include "platform/DosDateTime.h"
#include "platform/DriveSource.h"
#include "platform/HostPath.h"
#include "screen/TextWin.h"

namespace {

// Tells what went wrong with a drive's source on the line being written, so
// the lines of the check stay as they are around it.
void tellDriveProblems(const std::vector<std::string>& problems) {
  for (const std::string& problem : problems) {
    theTextWin.write(" (").write(fileNameToCp437(problem).c_str()).write(")");
  }
}

// The path below a drive's top in host form: "\DOCS\" gives "DOCS/".
std::string insideDrive(std::string_view path) {
  std::string inside;
  for (char c : path) inside += c == '\\' ? '/' : c;
  while (!inside.empty() && inside[0] == '/') inside.erase(0, 1);
  return inside;
}

}  // namespace

void FileFinder::endSearches() {
  search_.end();
  discSearch_.end();
  onDisc_ = false;
}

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
  endSearches();
  const std::string names(pattern.view().substr(split));
  const std::string namePattern = names.empty() ? "*.*" : names;
  const std::string_view directory = pattern.view().substr(0, split);
  if (directory.size() >= 2 && directory[1] == ':') {
    const DriveView drive = openDrive(directory[0]);
    tellDriveProblems(drive.problems);
    const std::string inside = insideDrive(directory.substr(2));
    switch (drive.kind) {
      case DriveView::Kind::NoDisc:
        return true;
      case DriveView::Kind::Disc:
        onDisc_ = true;
        return !discSearch_.start(drive.disc, inside, namePattern, searchAttributes_);
      case DriveView::Kind::Directory:
        return !search_.start(drive.directory + "/" + inside, namePattern, searchAttributes_);
    }
    return true;
  }
  const std::optional<std::string> host = hostPath(directory);
  if (!host) return true;
  return !search_.start(host->empty() ? "." : *host, namePattern, searchAttributes_);
}

bool FileFinder::firstBelow(Below below) {
  endSearches();
  if (below.disc) {
    onDisc_ = true;
    discBelow_ = std::move(below.entry);
    return !discSearch_.startAt(std::move(below.disc), below.node, "*.*", searchAttributes_);
  }
  return !search_.startBelow(below.parent, std::move(below.entry), "*.*", searchAttributes_);
}

FileFinder::Below FileFinder::below(const DirectoryEntry& entry) const {
  Below below;
  below.entry = entry;
  if (onDisc_) {
    below.disc = discSearch_.disc();
    below.node = discSearch_.currentNode();
  } else {
    below.parent = search_.place();
  }
  return below;
}

bool FileFinder::next() { return onDisc_ ? !discSearch_.next() : !search_.next(); }

bool FileFinder::next(DirectoryEntry& into) {
  if (!onDisc_) return !search_.next(into);
  // A disc in memory gives its entries from its tree: copied as they are.
  if (!discSearch_.next()) return true;
  into = discSearch_.entry();
  return false;
}

CalendarDate FileFinder::date() const {
  const uint16_t packed = packedDate();
  return {packedDay(packed), packedMonth(packed), packedYear(packed)};
}

TimeOfDay FileFinder::time() const {
  const uint16_t packed = packedTime();
  return {packedHours(packed), packedMinutes(packed), packedSeconds(packed)};
}
