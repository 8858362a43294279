#pragma once
// Joining the runs of the name index (NameGrams.h), so that a search reads
// a few posting lists per trigram however many discs were recorded.
//
// Runs are merged by tiers: once kRunsMerged runs of one level lie side by
// side (in id order), they become one run of the next level, their lists
// of each trigram joined in one sorted pass. Runs are never older than the
// runs before them in id order, so the levels never rise along the ids and
// a library of N runs' worth of rows keeps at most (kRunsMerged - 1) runs a
// level, log N levels; each row is rewritten once a level. The ids of rows
// removed since (a disc catalogued again) are left out on the way.
//
// Both work inside the caller's transaction.

#include <cstdint>

#include "library/Sqlite.h"

namespace library {

constexpr int kRunsMerged = 8;

// Merges every tier that is due. False when the library could not be read
// or written (the caller rolls back: the runs stay as they were).
bool mergeDueRuns(Database& db);

// Removes the runs that lie wholly within ids `firstId` to `lastId`: the
// rows of a disc that is being replaced. Runs that only reach into the range
// keep those ids until they are merged.
bool dropRunsWithin(Database& db, int64_t firstId, int64_t lastId);

}  // namespace library
