#pragma once
// The directory tree of a disc read without mounting it (an ISO 9660 image
// file, or a block device that is not mounted), held in memory for one drive
// visit. Every entry is described as the directory search describes a file
// of a mounted disc: its name as Linux shows it, the attribute bits, the size
// and the packed local last-write date and time. Children are in the order a
// mounted disc's directory hands them out.

#include <cstdint>
#include <string>
#include <vector>

struct DiscNode {
  std::string name;  // host bytes (UTF-8), as the mounted disc shows it
  uint64_t size = 0;
  uint8_t attributes = 0;  // kAttrDirectory, kAttrReadOnly (DirectorySearch.h)
  uint16_t date = 0;       // packed, see DosDateTime.h
  uint16_t time = 0;
  int64_t mtime = 0;  // last write, seconds since 1970 (UTC)
  std::vector<DiscNode> children;
};

struct DiscTree {
  DiscNode root;
  std::string label;  // the volume label, empty when the disc has none
};
