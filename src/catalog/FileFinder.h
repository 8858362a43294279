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
//
// A drive's disc is found through DriveSource.h: a directory is searched on
// this machine, a disc read from an image file or an unmounted device is
// searched in memory; both answer alike. Trouble with a drive's source (a
// damaged image, a bad line in the drive file) is told once on theTextWin,
// on the line being written, and the drive then has no disc.

#include <cstdint>
#include <string>
#include <utility>

#include "core/RWCString.h"
#include "platform/DirectorySearch.h"
#include "platform/DiscSearch.h"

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
  // What a search of a directory entry needs of the search that gave it,
  // kept to start that search later (firstBelow), on any thread, after the
  // search above has moved on or ended.
  struct Below {
    DirectoryPlace parent;                 // on this machine: the directory the entry is in
    DirectoryEntry entry;                  // the entry itself
    std::shared_ptr<const DiscTree> disc;  // on a disc in memory: the entry's node
    const DiscNode* node = nullptr;
  };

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
  // Starts a search for every entry of the directory that `below` describes
  // (the current entry of an earlier search, see below()), reached by its
  // real name whatever bytes it holds. True when nothing was found, or that
  // directory already lies on the chain of searches above.
  bool firstBelow(Below below);
  // What firstBelow needs to search the current entry later.
  Below below() const { return below(entry()); }
  // The same for `entry`, the entry the last next(into) gave (before any
  // other call of this finder).
  Below below(const DirectoryEntry& entry) const;
  // The directory the last firstBelow searched, as its entry, described in
  // full (see describeDirectoriesWhenOpened).
  const DirectoryEntry& entryBelow() const { return onDisc_ ? discBelow_ : search_.below(); }
  // Moves entryBelow() out rather than copying it; entryBelow() then holds
  // nothing worth reading until the next firstBelow.
  DirectoryEntry takeEntryBelow() { return onDisc_ ? std::move(discBelow_) : search_.takeBelow(); }

  // On this machine, directories are listed without a stat of their own and
  // described when a search opens them (DirectorySearch.h): for a scan that
  // opens every directory it lists.
  void describeDirectoriesWhenOpened(bool late) { search_.describeDirectoriesWhenOpened(late); }
  // Moves to the next entry; true when there is none.
  bool next();
  // The same, the entry read into `into` rather than into entry(), which then
  // holds nothing worth reading (see DirectorySearch::next).
  bool next(DirectoryEntry& into);

  // Whether the search under way reads a disc held in memory (DiscTree.h)
  // rather than a directory of this machine.
  bool onDisc() const { return onDisc_; }
  // Whether the last first / firstBelow opened its directory: false for a
  // directory that is missing, may not be read, or lies on the chain above.
  bool entered() const { return onDisc_ ? discSearch_.entered() : search_.entered(); }
  // The system's error number when the search ended because a directory
  // could not be opened or read (out of descriptors or memory, a device
  // error); 0 when it ended normally or the directory was merely skipped.
  // A search with an error gave only part of its entries.
  int error() const { return onDisc_ ? 0 : search_.error(); }

  // The current entry (after first / next gave false).
  RWCString name() const { return RWCString(entry().name); }
  const std::string& hostName() const { return entry().host(); }
  const DirectoryEntry& entry() const { return onDisc_ ? discSearch_.entry() : search_.entry(); }
  bool isDirectory() const { return (entry().attributes & kAttrDirectory) != 0; }
  uint8_t attributes() const { return entry().attributes; }
  uint64_t size() const { return entry().size; }
  uint16_t packedDate() const { return entry().date; }
  uint16_t packedTime() const { return entry().time; }
  // Day, month and 1980 + years from the packed date.
  CalendarDate date() const;
  // Hours, minutes and 2 x the seconds field from the packed time.
  TimeOfDay time() const;

  uint8_t searchAttributes() const { return searchAttributes_; }

 private:
  void endSearches();

  DirectorySearch search_;
  DiscSearch discSearch_;
  DirectoryEntry discBelow_;  // the directory of the disc the last firstBelow searched
  bool onDisc_ = false;       // the search under way is discSearch_
  uint8_t searchAttributes_ = kDefaultAttributes;
};
