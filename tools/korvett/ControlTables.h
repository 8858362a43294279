#pragma once
// The control tables of a data directory, in the least layouts the program
// needs (catalog/layout/TableLayouts.h), as the companion product's installer
// would create them:
//
//   CTL/_GSET.DBF   one record: XDISK_CMD the changer command, HIGHNDX 0
//   CTL/_MDC.DBF    one record per drive position given
//   CTL/_CDNDX.DBF  no records (memo file _CDNDX.FPT)
//   CTL/TIMEZONE    the zone in effect, kept for good (an existing file is kept)

#include <string>
#include <vector>

#include "KorvettOptions.h"

// Host paths of the files that creating would write, below `directory`.
std::vector<std::string> controlTableFiles(const std::string& directory);

// False with `error` set when the data directory or its CTL exists as
// something other than a directory.
bool checkDataDirectory(const KorvettOptions& options, std::string& error);

// Creates `options.directory` (when missing), its CTL and the three tables in it. Never replaces a
// file: when one of them exists already, nothing is created and false comes
// back with `error` naming it. Other failures (a directory that cannot be
// made, a table the engine cannot write) also give false and a message.
bool createControlTables(const KorvettOptions& options, std::string& error);
