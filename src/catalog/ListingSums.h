#pragma once
// ListingSums: the length and hash of every root listing of the disc table,
// so that identifying a disc among many reads a small side file instead of
// every memo. The sums only point at candidates: a record is a match only
// when its memo, read from the table, equals the listing (a hash that
// agrees by chance is passed over), so they can make a search faster but
// never change its answer.
//
// They are kept in CTL\_CDNDX.SUM (layout in ListingSumsFile.h) and trusted
// only when they belong to the tables as they are now:
//   - the file is whole (its length and its check agree);
//   - CTL\_CDNDX.DBF and .FPT have the device, inode, size and modified and
//     changed times (ns) that the file recorded, and the table as opened
//     has the file's count of records;
//   - those times lie before the file's making (the racy-timestamp rule):
//     the making is dated by the file system's own clock, before the tables
//     are read, so a table written in that same clock tick (which could
//     keep its times) is not trusted; any write after the making gives the
//     table a later time than the one recorded.
// Otherwise (missing, damaged, another program or this one wrote a table)
// they are worked out again from the table in one pass over its memos and
// kept for the next search: written under CTL\_CDNDX.SU~ and renamed, so a
// file cut short is never taken for whole; not kept when the rule above or
// a table changing during the pass forbids it. The check's own registration
// of a disc makes them stale; the next identification works them out again.
// Failing to keep them never stops a check.

#include <optional>
#include <vector>

#include "catalog/ListingSumsFile.h"
#include "tables/DataFile.h"

namespace catalog {

// The sums of the records of `discs` (the disc table, just opened and not
// changed through this handle), record 1 first. None when the table cannot
// be read through in one pass (a damaged record or memo) or its files
// cannot be named: the caller then searches the table itself, which reports
// the damage where a search meets it.
std::optional<std::vector<ListingSum>> listingSums(DataFile& discs);

// Whether sums `kept` may be trusted for tables stamped `data` and `memo`
// whose open handle counts `records`: the rules above.
bool sumsBelongToTables(const ListingSumsContents& kept, const FileStamp& data, const FileStamp& memo,
                        long records);

}  // namespace catalog
