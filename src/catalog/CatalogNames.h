#pragma once
// Names of the tables and fields that the check reads and writes, and the
// rules for catalogue names.
//
// Control tables (in CTL, created by the companion product's installer):
//   settings         CTL\_GSET.DBF    XDISK_CMD (changer command template), HIGHNDX
//                                    (number of the next new catalogue); first record only
//   changer          CTL\_MDC.DBF     DRIVELTR, DISKNUM, NDXFILE; one record per disc position
//   catalogued discs CTL\_CDNDX.DBF   NDXFILE, ROOTDIR (memo: the root listing)
// Catalogues (in DISKINFO): CD + six digits + .DBF, fields FILENAME C(12),
// PATH C(45), SIZE N(8), DATE D, production index with the tag FILENAME.

#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"

namespace catalog {

constexpr const char* kSettingsTable = "CTL\\_GSET.DBF";
constexpr const char* kChangerTable = "CTL\\_MDC.DBF";
constexpr const char* kDiscTable = "CTL\\_CDNDX.DBF";
constexpr const char* kCatalogueDirectory = "DISKINFO";
// The file that carries the one-writer lock of the data directory (see
// platform/WriterLock.h); empty, never read.
constexpr const char* kWriterLockFile = "CTL\\QUENNET.LCK";

constexpr const char* kCommandField = "XDISK_CMD";
constexpr const char* kHighNumberField = "HIGHNDX";
constexpr const char* kDriveLetterField = "DRIVELTR";
constexpr const char* kDiscNumberField = "DISKNUM";
constexpr const char* kCatalogueNameField = "NDXFILE";
constexpr const char* kRootListingField = "ROOTDIR";

constexpr const char* kFileNameField = "FILENAME";
constexpr const char* kPathField = "PATH";
constexpr const char* kSizeField = "SIZE";
constexpr const char* kDateField = "DATE";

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
