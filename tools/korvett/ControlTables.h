#pragma once
// The control tables of a data directory, in the least layouts the program
// needs, as the companion product's installer would create them:
//
//   CTL/_GSET.DBF   XDISK_CMD C(120), HIGHNDX N(6,0); one record, HIGHNDX 0
//   CTL/_MDC.DBF    DRIVELTR C(1), DISKNUM N(3,0), NDXFILE C(12); one record
//                   per drive position given
//   CTL/_CDNDX.DBF  NDXFILE C(12), ROOTDIR M (memo file _CDNDX.FPT); no records
//   CTL/TIMEZONE    the zone in effect, kept for good (an existing file is kept)

#include <string>
#include <vector>

#include "KorvettOptions.h"

// Host paths of the files that creating would write, below `directory`.
std::vector<std::string> controlTableFiles(const std::string& directory);

// Creates `options.directory` (when missing), its CTL and the three tables in it. Never replaces a
// file: when one of them exists already, nothing is created and false comes
// back with `error` naming it. Other failures (a directory that cannot be
// made, a table the engine cannot write) also give false and a message.
bool createControlTables(const KorvettOptions& options, std::string& error);
