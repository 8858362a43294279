#include "library/LibraryUpgrade.h"

#include <string>

#include "library/DiscIndexWriter.h"
#include "library/LibrarySchema.h"
#include "library/NameRunMerge.h"

namespace library {

namespace {

bool buildIndex(Database& db) {
  Statement rows = db.prepare("SELECT id, disc, path, name, size, mtime, is_dir FROM file ORDER BY id");
  DiscIndexWriter index(db);
  std::string disc, path, name;
  bool started = false;
  int64_t lastId = 0;
  while (rows.step()) {
    if (!started || rows.text(1) != disc) {
      if (started && (!index.finish() || !mergeDueRuns(db))) return false;
      disc.assign(rows.text(1));
      if (!index.begin(disc)) return false;
      started = true;
    }
    path.assign(rows.text(2));
    name.assign(rows.text(3));
    PackRow row;
    row.path = path;
    row.name = name;
    row.sizeKnown = !rows.isNull(4);
    row.size = rows.integer(4);
    row.mtimeKnown = !rows.isNull(5);
    row.mtime = rows.integer(5);
    row.isDirectory = rows.integer(6) != 0;
    lastId = rows.integer(0);
    if (!index.add(lastId, row)) return false;
  }
  if (rows.lastResult() != SQLITE_DONE) return false;
  if (started && (!index.finish() || !mergeDueRuns(db))) return false;
  index.discard();
  // Ids are never used twice: a layout that kept the next id keeps it.
  Statement next = db.prepare(
      "INSERT OR REPLACE INTO meta(key, value) VALUES('next_id', max(?1, coalesce((SELECT value FROM meta "
      "WHERE key = 'next_id'), 0)))");
  return next.bind(1, lastId + 1).run();
}

// Layout 5's name_gram (run, gram, ids), keyed by both columns, becomes
// this layout's, keyed by one integer.
bool keyLists(Database& db) {
  if (!db.execute("ALTER TABLE name_gram RENAME TO name_gram_by_run")) return false;
  if (!db.execute(kCreateSchema)) return false;
  Statement copy = db.prepare(
      "INSERT INTO name_gram(key, ids) SELECT run * ?1 + gram, ids FROM name_gram_by_run ORDER BY run, gram");
  return copy.bind(1, kGramKeyRun).run() && db.execute("DROP TABLE name_gram_by_run");
}

}  // namespace

bool upgradeLayout(Database& db, int64_t layout, int& error) {
  error = SQLITE_OK;
  if (!db.execute("BEGIN IMMEDIATE")) {
    error = sqlite3_errcode(db.handle());
    return false;
  }
  // 3 to 4: the file table's index on disc goes.
  bool upgraded = db.execute("DROP INDEX IF EXISTS file_disc");
  // 2 to 5: the old name index goes (its disc index with it), and the name
  // packs and runs of layouts 3 and 4; the name packs with their name lists
  // and the name index are built from the rows.
  if (upgraded && layout < 5)
    upgraded = db.execute("DROP TABLE IF EXISTS name_gram") && db.execute("DROP TABLE IF EXISTS name_run") &&
               db.execute("DROP TABLE IF EXISTS name_pack") && db.execute(kCreateSchema) && buildIndex(db);
  // 5 to 6: the lists move, as they are, under one integer key.
  if (upgraded && layout == 5) upgraded = keyLists(db);
  if (upgraded) {
    Statement version = db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('layout', ?1)");
    upgraded = version.bind(1, int64_t{kLayoutVersion}).run();
  }
  if (!upgraded || !db.execute("COMMIT")) {
    error = sqlite3_errcode(db.handle());
    db.execute("ROLLBACK");
    return false;
  }
  return true;
}

}  // namespace library
