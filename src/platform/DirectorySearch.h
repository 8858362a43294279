#pragma once
// DirectorySearch: the find-first / find-next service of this machine. It
// walks one host directory, one entry at a time, and describes each entry in
// the DOS form the catalogues keep: name in code page 437, attribute bits,
// size, packed local last-write date and time.
//
// - Entries come in the directory's own order; "." and ".." are never returned.
// - Symbolic links never lead off the drive: the root of a search (the
//   directory given to start, itself possibly reached through links) bounds
//   every search below it. A link whose target lies inside that root is
//   described by its target (stat) and may be entered; a link whose target
//   lies outside it is described by itself (lstat: not a directory, the
//   link's own size and time) and is never entered. A link whose target
//   cannot be found (dangling, a loop of links) is left out.
// - Attributes: kAttrDirectory for a directory, kAttrReadOnly when the owner
//   may not write; hidden and system come only from a FAT file system's own
//   attribute byte. kAttrArchived is never set.
// - An entry that carries the hidden, system or directory bit is returned
//   only when the search mask holds each such bit it carries.
// - A search below another search's current entry never enters a directory
//   whose device and inode already lie on the chain of searches above it, so a
//   tree with symbolic-link cycles is walked to an end.
// - A search below may also start later, on any thread, from a DirectoryPlace
//   kept of the search above (place()) and the entry it gave: the place holds
//   that directory open and its chain known while it is kept, so directories
//   can be read ahead of the order they are used in.
// - Failures: a directory that may not be read (no permission) or is gone
//   gives no entries and no error, as an empty one. Any other failure to open
//   or read a directory (an input/output error, no descriptors or memory
//   left) ends the search with error() set to the system's error number, so
//   that a caller never takes a search cut short for a complete one.
//
// Implemented under platform/posix.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchived = 0x20;

// Identity of a file on this machine (device and inode).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId& other) const { return device == other.device && inode == other.inode; }
};

struct DirectoryNode;
struct OpenDirectoryFd;

// Where a search reads: its directory, kept open, and the chain of
// directories above it. Copies are cheap and may be used on any thread.
struct DirectoryPlace {
  std::shared_ptr<const DirectoryNode> node;
  std::shared_ptr<const OpenDirectoryFd> directory;
};

struct DirectoryEntry {
  std::string name;  // code page 437 (see fileNameToCp437)
  // The name's own bytes, to reach the entry on this machine, when they are
  // not those of `name`; empty when they are (nameIsHostName): a scan then
  // copies each name once. Read them through host().
  std::string hostName;
  uint64_t size = 0;
  uint8_t attributes = 0;
  uint16_t date = 0;  // packed, see DosDateTime.h
  uint16_t time = 0;
  int64_t mtime = 0;  // last write, seconds since 1970 (UTC), unpacked
  FileId id;
  std::string linkTarget;  // for a link followed inside the root: its target's real path
  // False for a directory listed without a stat of its own (see
  // describeDirectoriesWhenOpened): read-only bit, date, time and identity
  // not read yet.
  bool described = true;
  // The host name is printable ASCII: `name` holds the same bytes, and
  // `hostName` none. (Here, beside `described`, it takes no room of its own:
  // a scan keeps thousands of entries.)
  bool nameIsHostName = false;

  // The name's own bytes on this machine.
  const std::string& host() const { return nameIsHostName ? name : hostName; }
};

class DirectorySearch {
 public:
  DirectorySearch();
  ~DirectorySearch();
  DirectorySearch(const DirectorySearch&) = delete;
  DirectorySearch& operator=(const DirectorySearch&) = delete;

  // Starts a search of `hostDirectory` for names matching `pattern` (see
  // Wildcard.h) with attribute mask `mask`, ending any search under way.
  // True when a first entry was found (then entry() holds it); false when the
  // directory is missing, unreadable or holds no matching entry.
  bool start(const std::string& hostDirectory, const std::string& pattern, uint8_t mask);

  // Starts a search of the directory that is `parent`'s current entry, by its
  // real name (whatever bytes it holds). False as for start(), and also when
  // that directory lies on the chain of `parent` and the searches above it.
  // `parent` must outlive this search while it is under way.
  bool startBelow(const DirectorySearch& parent, const std::string& pattern, uint8_t mask);
  // The same for the directory `below`, an entry that a search of `parent`
  // gave (that search may have moved on or ended since).
  bool startBelow(const DirectoryPlace& parent, const DirectoryEntry& below, const std::string& pattern,
                  uint8_t mask);
  // The same, taking `below` over rather than copying it.
  bool startBelow(const DirectoryPlace& parent, DirectoryEntry&& below, const std::string& pattern,
                  uint8_t mask);

  // Where this search reads; empty when no search is under way.
  DirectoryPlace place() const;

  // With `late`, entries that the file system names as directories are not
  // described by a stat of their own (described false): the search that
  // opens one reads its description (below()), so a scan that opens every
  // directory it lists asks once a directory, not twice.
  void describeDirectoriesWhenOpened(bool late) { late_ = late; }
  // The directory the last startBelow searched, as the entry it was given,
  // described in full: from the directory opened, or from the directory
  // above when it could not be opened.
  const DirectoryEntry& below() const { return below_; }
  // Moves below() out rather than copying it (a scan keeps it); below()
  // then holds nothing worth reading until the next startBelow.
  DirectoryEntry takeBelow() { return std::move(below_); }

  // Moves to the next matching entry; false when there is none (or a read
  // failed part-way: the search then ends).
  bool next();
  // The same, the entry read straight into `into` (say, its place in a batch
  // of entries) rather than into entry(), which then holds nothing worth
  // reading: a scan saves a copy of every entry's names. `into` may be
  // partly written when there is no next entry.
  bool next(DirectoryEntry& into);

  // The current entry; valid after a true start / startBelow / next.
  const DirectoryEntry& entry() const { return entry_; }

  // Ends the search and releases its handle (also done by the destructor).
  void end();

  // Whether the last start / startBelow opened its directory (false when the
  // directory was missing, not readable, not a directory or on the chain).
  bool entered() const { return entered_; }
  // The system's error number that ended the search early (see Failures
  // above); 0 when it ended normally or its directory was merely skipped.
  int error() const { return error_; }

 private:
  struct Handle;
  bool open(int directoryFd, const DirectoryPlace* parent, const DirectoryEntry* below, std::string realPath,
            const std::string& pattern, uint8_t mask);
  bool fail(int errorNumber);
  // startBelow once below_ holds the entry to search.
  bool enterBelow(const DirectoryPlace& above, const std::string& pattern, uint8_t mask);

  std::unique_ptr<Handle> handle_;
  DirectoryEntry entry_;
  DirectoryEntry below_;
  bool late_ = false;
  bool entered_ = false;
  int error_ = 0;
};
