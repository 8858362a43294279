#pragma once
// The tables of the library (LIBRARY.DB in the data directory). Everything
// in it is derived from the discs and can be rebuilt by cataloguing them
// again; the catalogues stay the record that other programs read.
//
//   disc      one row per catalogue: where the disc was last seen, its volume
//             label (NULL when its drive gave none), how many
//             files and bytes it holds, when it was catalogued and last seen
//             (ISO 8601 UTC), and whether names and sizes are full
//             (complete = 1) or were imported from a catalogue table
//             (complete = 0: names cut to 12 characters, paths to 45, sizes of
//             100 MB and more unknown, NULL).
//   file      one row per file and per directory of a disc: path of the
//             directory from the disc's root ("/" for the root, "/DOCS/IMAGES"
//             below it), the full name, size in bytes, mtime in Unix seconds,
//             is_dir. Text columns are UTF-8; a name or path whose bytes are
//             not UTF-8 shows U+FFFD for each stray byte, and its own bytes
//             are kept in name_bytes / path_bytes (NULL otherwise). It has no
//             index on disc (one more B-tree entry a row would cost the check
//             as much as a sixth of the library's writing): a disc's rows are
//             found by their ids, which its name packs span (kDiscRows).
//   name_pack the rows of each run of consecutive ids of one disc: their
//             names (NameList.h), which a search checks, and the rows packed
//             (NamePack.h), which it delivers. Every file row has its pack,
//             written in the same transaction.
//   name_run  the runs of the name index (NameGrams.h): the range of row
//             ids each covers, and how often it was merged (its level).
//   name_gram the name index: the compressed list of row ids of each run and
//             trigram, under the key run * 2^24 + trigram (kGramKeyRun): a
//             list is found by a seek on the key alone, never by comparing
//             rows whose lists overflow their page.
//   meta      key / value: the layout version, the next row id (row ids
//             are never used twice, so the index never meets a new row
//             under an old row's id), and names_version: a random value
//             drawn by the writer of the name lists' mirror (NameMirror.h),
//             which records it, and set to NULL by the triggers on
//             name_pack with the first pack inserted, deleted or changed
//             by this program or any other. A mirror is used only while the
//             library holds the value it records. Random rather than
//             counted, so that a library restored from a backup or built
//             again never matches a mirror of another state; NULL until
//             drawn, so that a disc's hundreds of packs change it once, not
//             once each (every change of a page after SQLite has spilled it
//             to the log writes it there again).

#include <cstdint>

namespace library {

constexpr const char* kLibraryFileName = "LIBRARY.DB";
// 2: disc.label; 3: explicit row ids, name packs, the name index in runs;
// 4: no index of file on disc; 5: the packs' names in lists of their own,
// posting lists in blocks; 6: name_gram keyed by one integer.
constexpr int kLayoutVersion = 6;
// Libraries of this layout and later ones are upgraded in place
// (LibraryUpgrade.h).
constexpr int kOldestUpgradableLayout = 2;
// Layout 4 differs from layout 3 only by an index that nothing needs, but
// this layout's packs, name lists and posting lists are read by nothing
// older: a reader reads only this one.
constexpr int kOldestReadableLayout = 6;

// name_gram's key of run r and trigram g (24 bits) is r * kGramKeyRun + g:
// a run's lists lie side by side in trigram order.
constexpr int64_t kGramKeyRun = int64_t{1} << 24;

// Large pages keep a name pack within one page (see NamePack.h). SQLite
// sets it when the file is made; an upgraded library keeps the pages it had.
constexpr const char* kPageSize = "PRAGMA page_size = 65536";

constexpr const char* kCreateSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value);
CREATE TABLE IF NOT EXISTS disc(
  catalogue  TEXT PRIMARY KEY,
  drive      TEXT,
  slot       INTEGER NOT NULL DEFAULT 0,
  files      INTEGER NOT NULL DEFAULT 0,
  bytes      INTEGER NOT NULL DEFAULT 0,
  catalogued TEXT,
  last_seen  TEXT,
  complete   INTEGER NOT NULL DEFAULT 0,
  label      TEXT);
CREATE TABLE IF NOT EXISTS file(
  id         INTEGER PRIMARY KEY,
  disc       TEXT NOT NULL,
  path       TEXT NOT NULL,
  name       TEXT NOT NULL,
  size       INTEGER,
  mtime      INTEGER,
  is_dir     INTEGER NOT NULL DEFAULT 0,
  path_bytes BLOB,
  name_bytes BLOB);
CREATE TABLE IF NOT EXISTS name_pack(
  first_id INTEGER PRIMARY KEY,
  disc     TEXT NOT NULL,
  rows     INTEGER NOT NULL,
  names    BLOB NOT NULL,
  pack     BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS name_pack_disc ON name_pack(disc);
CREATE TABLE IF NOT EXISTS name_run(
  run      INTEGER PRIMARY KEY,
  first_id INTEGER NOT NULL,
  last_id  INTEGER NOT NULL,
  level    INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS name_gram(
  key      INTEGER PRIMARY KEY,
  ids      BLOB NOT NULL);
)SQL";

// The triggers that keep meta's names_version, made with a new library's
// tables and added to an existing one when it is opened for writing (a
// library of the same layout made before them has none: its mirror is
// not used until they are there and the value is drawn anew). An UPDATE
// that finds the value NULL already changes no page.
constexpr const char* kNamesVersionTriggers = R"SQL(
CREATE TRIGGER IF NOT EXISTS name_pack_added AFTER INSERT ON name_pack
  BEGIN UPDATE meta SET value = NULL WHERE key = 'names_version' AND value IS NOT NULL; END;
CREATE TRIGGER IF NOT EXISTS name_pack_removed AFTER DELETE ON name_pack
  BEGIN UPDATE meta SET value = NULL WHERE key = 'names_version' AND value IS NOT NULL; END;
CREATE TRIGGER IF NOT EXISTS name_pack_changed AFTER UPDATE ON name_pack
  BEGIN UPDATE meta SET value = NULL WHERE key = 'names_version' AND value IS NOT NULL; END;
)SQL";
// Whether all three are there.
constexpr const char* kCountNamesVersionTriggers =
    "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'name_pack' AND "
    "name IN ('name_pack_added', 'name_pack_removed', 'name_pack_changed')";
// Draws names_version when it is NULL (packs changed since it was drawn).
constexpr const char* kDrawNamesVersion =
    "UPDATE meta SET value = random() WHERE key = 'names_version' AND value IS NULL";
// Whether the library has the key (NULL or not).
constexpr const char* kHasNamesVersion = "SELECT count(*) FROM meta WHERE key = 'names_version'";
// names_version, NULL when it is not drawn or the library lacks it or any
// of its triggers.
constexpr const char* kReadNamesVersion =
    "SELECT value FROM meta WHERE key = 'names_version' AND (SELECT count(*) FROM sqlite_master WHERE "
    "type = 'trigger' AND tbl_name = 'name_pack' AND "
    "name IN ('name_pack_added', 'name_pack_removed', 'name_pack_changed')) = 3";

// The condition that picks the file rows of disc ?1 by their ids, which lie
// between its packs' first and last ids; a library upgraded from layout 2
// may hold other discs' rows between them too, so the disc is named as well.
constexpr const char* kDiscRows =
    "id BETWEEN (SELECT min(first_id) FROM name_pack WHERE disc = ?1) AND "
    "(SELECT max(first_id + rows - 1) FROM name_pack WHERE disc = ?1) AND disc = ?1";

}  // namespace library
