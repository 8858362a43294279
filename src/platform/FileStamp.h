#pragma once
// FileStamp: what the file system says of a file that changes whenever the
// file does: its identity (device, inode), its size and its last-modified
// and last-changed times to the nanosecond. A program that kept something
// worked out from a file knows by an equal stamp that the file was not
// written since, provided the file's times were not still in the clock
// tick of the keeping (see ListingSums.h for that rule). The change time
// cannot be set back by any program, so a file restored with its old
// modified time still shows a new stamp.

#include <cstdint>
#include <optional>
#include <string>

struct FileStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // nanoseconds since 1970-01-01 UTC
  int64_t changed = 0;   // nanoseconds since 1970-01-01 UTC (the inode's change)

  bool operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
  }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

// The stamp of the file at `hostPath`, taken from the file opened (so that
// a network file system asks its server rather than its cache); none when
// it cannot be opened or is no plain file.
std::optional<FileStamp> fileStamp(const std::string& hostPath);
