#pragma once
// Upgrading a library of an earlier layout (from kOldestUpgradableLayout:
// the name index kept per disc, no name packs; or name packs without their
// name lists) in place: its file rows, which hold every full name, stay; the
// name packs and the name index are built again from them, disc by disc in
// id order, as recording builds them. All in one transaction: a kill leaves
// the old layout, upgraded again at the next check. The pages keep the size they had (SQLite changes it only
// with a VACUUM outside the write-ahead log); a search reads packs that span pages as well, only with a copy
// more.

#include "library/Sqlite.h"

namespace library {

// False when the library could not be read or written (`error`: SQLite's
// result); nothing is changed then.
bool upgradeLayout(Database& db, int& error);

}  // namespace library
