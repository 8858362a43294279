#pragma once
// Upgrading a library of an earlier layout in place, in one transaction: a
// kill leaves the old layout, upgraded again at the next check.
//   3 to 4: the file table's index on disc is dropped.
//   2, 3 or 4 to 5: the name index kept per disc without name packs (2), or
//           name packs that hold the names and posting lists read whole (3,
//           4). The file rows, which hold every full name, stay; the name
//           packs with their name lists and the name index are built again
//           from them, disc by disc in id order, as recording builds them.
//           The pages keep the size they had (SQLite changes it only with a
//           VACUUM outside the write-ahead log); a search reads packs that
//           span pages as well, only with a copy more.
//   5 to 6: the posting lists move, as they are, under one integer key.

#include <cstdint>

#include "library/Sqlite.h"

namespace library {

// Upgrades from `layout`. False when the library could not be read or written (`error`: SQLite's
// result); nothing is changed then.
bool upgradeLayout(Database& db, int64_t layout, int& error);

}  // namespace library
