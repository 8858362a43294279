#pragma once
// The rules for catalogue names and paths. The names and layouts of the
// tables themselves are in catalog/layout/TableLayouts.h.

#include "catalog/layout/TableLayouts.h"
#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"

namespace catalog {

// The file that carries the one-writer lock of the data directory (see
// platform/WriterLock.h); empty, never read.
constexpr const char* kWriterLockFile = "CTL\\QUENNET.LCK";

constexpr long kHighestCatalogueNumber = 999999;

// "CD" + `number` in six digits with leading zeros + ".DBF": 41 gives
// CD000041.DBF. Requires 0 <= number <= 999999.
RWCString catalogueName(long number, const RWLocaleSnapshot& locale);

// True for a name that may stand after "DISKINFO\": not empty, no "\", "/"
// or ":", and neither "." nor "..".
bool isPlainFileName(const RWCString& name);

// "DISKINFO\" + name.
RWCString cataloguePath(const RWCString& name);

// The name under which a catalogue is written until its scan has finished:
// "~" before the file name ("DISKINFO\~CD000041.DBF"). A file of that form is
// never taken for a catalogue, and a later check removes it.
RWCString unfinishedPath(const RWCString& cataloguePath);

// The production index of a table: the extension replaced by ".CDX" (added
// when the file name has none).
RWCString indexPathOf(const RWCString& tablePath);

}  // namespace catalog
