#pragma once
// FileFinder: the directory search of the root listing and the scan. One
// finder runs one search at a time: first() starts it and fills the current
// entry, next() moves on. Entries are plain, read-only and archived files and,
// when included, directories; hidden and system entries are never returned.
// Results follow the search service this program was built for: first() and
// next() give true when there is NO entry (nothing found, or no more).
//
// Names are in code page 437; sizes are 64-bit; dates and times come from the
// packed local last-write stamp (date 0 and time 0 for a year outside 1980 to
// 2107). A search never enters a directory that lies on the chain of searches
// above it (symbolic-link cycles), and symbolic links never lead outside the
// directory where the first search began (see DirectorySearch.h).

#include <cstdint>
#include <string>

#include "core/RWCString.h"
#include "platform/DirectorySearch.h"

struct CalendarDate {
  int day;
  int month;
  int year;
};

struct TimeOfDay {
  int hours;
  int minutes;
  int seconds;
};

class FileFinder {
 public:
  static constexpr uint8_t kDefaultAttributes = kAttrReadOnly | kAttrArchived;

  // Search attributes 0x21: read-only and archived files.
  FileFinder() = default;

  // Sets (true) or clears (false) the directory bit 0x10 of the search attributes.
  void includeDirectories(bool include);

  // Starts a search for `pattern` in the program's path form, a directory
  // with drive and trailing backslash followed by a name pattern ("E:\*.*",
  // "DISKINFO\~*.DBF"). True when nothing was found (no such drive or
  // directory, nothing readable, nothing matching).
  bool first(const RWCString& pattern);
  // Starts a search for every entry of the directory that is `parent`'s
  // current entry, reached by its real name whatever bytes it holds. True when
  // nothing was found, or that directory already lies on the chain of
  // searches above. `parent` must stay under way while this search runs.
  bool firstBelow(const FileFinder& parent);
  // Moves to the next entry; true when there is none.
  bool next();

  // Whether the last first / firstBelow opened its directory: false for a
  // directory that is missing, may not be read, or lies on the chain above.
  bool entered() const { return search_.entered(); }
  // The system's error number when the search ended because a directory
  // could not be opened or read (out of descriptors or memory, a device
  // error); 0 when it ended normally or the directory was merely skipped.
  // A search with an error gave only part of its entries.
  int error() const { return search_.error(); }

  // The current entry (after first / next gave false).
  RWCString name() const { return RWCString(search_.entry().name); }
  const std::string& hostName() const { return search_.entry().hostName; }
  const DirectoryEntry& entry() const { return search_.entry(); }
  bool isDirectory() const { return (search_.entry().attributes & kAttrDirectory) != 0; }
  uint8_t attributes() const { return search_.entry().attributes; }
  uint64_t size() const { return search_.entry().size; }
  uint16_t packedDate() const { return search_.entry().date; }
  uint16_t packedTime() const { return search_.entry().time; }
  // Day, month and 1980 + years from the packed date.
  CalendarDate date() const;
  // Hours, minutes and 2 x the seconds field from the packed time.
  TimeOfDay time() const;

  uint8_t searchAttributes() const { return searchAttributes_; }

 private:
  DirectorySearch search_;
  uint8_t searchAttributes_ = kDefaultAttributes;
};
