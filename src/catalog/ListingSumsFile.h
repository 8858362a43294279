#pragma once
// The layout of CTL\_CDNDX.SUM, the listing sums of the disc table (see
// ListingSums.h for when it is written and trusted). A file of this program
// alone, of no xBase kind: no other program reads it as a table.
//
// Byte layout, every number little-endian:
//   offset   size  contents
//   0        4     "QSUM"
//   4        4     layout version, 1
//   8        4     the hash's version (core::kByteHashVersion)
//   12       4     N, the records of the disc table summed
//   16       40    the stamp of CTL\_CDNDX.DBF when it was read: device 8,
//                  inode 8, size 8, modified 8 and changed 8 (nanoseconds
//                  since 1970, signed)
//   56       40    the stamp of CTL\_CDNDX.FPT, the same way
//   96       8     made at: the modified time (ns) of this file under its
//                  temporary name, taken before the tables were read
//   104      12*N  record 1 first: the root listing's length in bytes (4),
//                  core::hashBytes of the listing (8)
//   104+12N  8     core::hashBytes of every byte before it
// Nothing follows. A file that differs in any of this (short, long, another
// version, a check that does not match) is damaged and never used.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileStamp.h"

namespace catalog {

struct ListingSum {
  uint32_t length = 0;
  uint64_t hash = 0;

  bool operator==(const ListingSum& other) const { return length == other.length && hash == other.hash; }
};

// The sum of one root listing.
ListingSum listingSum(std::string_view listing);

struct ListingSumsContents {
  FileStamp data;                // CTL\_CDNDX.DBF as read
  FileStamp memo;                // CTL\_CDNDX.FPT as read
  int64_t madeAt = 0;            // ns, see above
  std::vector<ListingSum> sums;  // record 1 first
};

std::string encodeListingSums(const ListingSumsContents& contents);
// None when `bytes` is not a whole file of this layout.
std::optional<ListingSumsContents> decodeListingSums(std::string_view bytes);

}  // namespace catalog
