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
// A new disc never takes a catalogue name that is registered already or
// whose catalogue file exists (left by an older numbering, or numbers given
// out by hand): HIGHNDX moves past such names, and is left one above the
// name taken.
//
// Failures end the run (the run-abort KeepOutput after a message on
// theTextWin), naming the table that failed, with the system's reason in
// words when there is one:
//   - a table that cannot be opened: "Aborting: cannot open " + its name;
//   - a table that cannot be read to its end (a damaged record or memo):
//     "Aborting: cannot read " + its name; nothing is registered;
//   - a table that cannot be written: "Aborting: cannot write " + its name;
//   - a settings table without a record: "Aborting: no settings record in "
//     + its name;
//   - HIGHNDX that is not a number (blanks, letters):
//     "Aborting: HIGHNDX of " + its name + " is not a number"; one outside
//     0 to 999999 (the asterisks of an overflowed field too), or with no free
//     name left up to 999999: "... is outside 0 to 999999"; no table changed.

#include <optional>
#include <set>
#include <string>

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
  // The same answer as find from the first record, found through the
  // listing sums (ListingSums.h) when they can be had: only records whose
  // sum equals the listing's are read, and a record is a match only when
  // its memo equals the listing. Without sums, find.
  static std::optional<RWCString> findBySums(DataFile& discs, const RWCString& listing);

 private:
  RWCString registerDisc(DataFile& discs, const RWCString& listing);
  // The catalogue names of every record (upper-cased), read from the first.
  static std::set<std::string> registeredNames(DataFile& discs);
  // The number for a new disc: HIGHNDX, or the first number above it whose
  // name is neither in `taken` nor on file; HIGHNDX is left one above it.
  long takeCatalogueNumber(const std::set<std::string>& taken);

  const RWLocaleSnapshot& locale_;
};

}  // namespace catalog
