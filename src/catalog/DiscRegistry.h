#pragma once
// DiscRegistry: which disc is in a drive, told by its root listing, and the
// registration of a disc never seen before.
//
// The catalogued-disc table (CTL\_CDNDX.DBF) holds one record per distinct
// disc: NDXFILE, its catalogue's file name, and ROOTDIR, its root listing. It
// is read in record order, first record first; the first record whose listing
// equals the given one exactly and whose NDXFILE is a plain file name wins.
// A new disc takes the catalogue number HIGHNDX of the settings table
// (CTL\_GSET.DBF), which is raised by one, and is appended to the table.
//
// Failures end the run (the run-abort KeepOutput after a message on
// theTextWin), before any table is changed:
//   - a table that cannot be opened: "Aborting: cannot open " + its name;
//   - a settings table without a record: "Aborting: no settings record in "
//     + its name;
//   - HIGHNDX outside 0 to 999999: "Aborting: HIGHNDX of " + its name +
//     " is outside 0 to 999999".

#include <optional>

#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"
#include "tables/DataFile.h"

namespace catalog {

class DiscRegistry {
 public:
  explicit DiscRegistry(const RWLocaleSnapshot& locale) : locale_(locale) {}

  // The catalogue name (such as CD000041.DBF) of the disc with `listing`,
  // registering the disc when no record matches.
  RWCString identify(const RWCString& listing);

  // Searches the open table `discs` from its current record to its end for
  // `listing`; the catalogue name of the first match, none when there is none.
  // Memo lengths are compared before any memo text is read.
  static std::optional<RWCString> find(DataFile& discs, const RWCString& listing);

 private:
  RWCString registerDisc(DataFile& discs, const RWCString& listing);
  // HIGHNDX, raised by one in the table; the value it had.
  long takeCatalogueNumber();

  const RWLocaleSnapshot& locale_;
};

}  // namespace catalog
