#include "library/Library.h"

#include "library/FileRowBatch.h"
#include "library/LibrarySchema.h"
#include "library/LibraryUpgrade.h"
#include "library/NameRunMerge.h"
#include "platform/CalendarTime.h"
#include "platform/File.h"
#include "platform/FileSystemKind.h"

namespace library {

namespace {

// SQLite keeps beside a database its log ("-wal"), the log's memory map
// ("-shm") and its rollback journal ("-journal"): a set-aside database
// takes them along, and a new one must not find them.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::string directoryOf(const std::string& hostPath) {
  const size_t slash = hostPath.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool setAside(const std::string& hostPath, std::string& newPath, int& error) {
  newPath = setAsideName(hostPath);
  if (!renameFile(hostPath, newPath, &error)) return false;
  for (const char* suffix : kCompanionSuffixes) {
    if (pathExists(hostPath + suffix)) renameFile(hostPath + suffix, newPath + suffix);
  }
  return true;
}

// Results that say nothing about the file itself: it is busy, or could not
// be read or opened just now. Any other failure means a file that is not this
// library's database (another program's, damaged, of another layout).
bool isPassing(int result) {
  const int primary = result & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_IOERR ||
         primary == SQLITE_NOMEM || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

}  // namespace

std::string setAsideName(const std::string& hostPath) {
  for (int n = 1;; ++n) {
    std::string candidate = hostPath + "." + std::to_string(n);
    if (!pathExists(candidate)) return candidate;
  }
}

Library::Check Library::failure(const Statement& statement) {
  return isPassing(statement.lastResult()) ? Check::Unavailable : Check::Foreign;
}

Library::Check Library::checkLayout() {
  // Reading the schema is the first read of the file: a file that is not a
  // database or whose first pages are damaged fails here. A library busy
  // with another writer, or a read error, is no reason to set it aside.
  Statement tables = db_.prepare("SELECT count(*) FROM sqlite_master");
  if (!tables.step()) return failure(tables);
  if (tables.integer(0) == 0) return Check::Empty;
  Statement version = db_.prepare("SELECT value FROM meta WHERE key = 'layout'");
  if (!version.step()) return failure(version);
  layout_ = version.integer(0);
  if (layout_ < kOldestUpgradableLayout || layout_ > kLayoutVersion) return Check::Foreign;
  // An earlier layout is read by nothing here: its upgrade builds the
  // tables probed below.
  if (layout_ < kOldestReadableLayout) return Check::Older;
  // The tables the program uses must answer too.
  for (const char* probe : {"SELECT count(*) FROM disc", "SELECT max(id) FROM file",
                            "SELECT count(*) FROM (SELECT 1 FROM name_gram LIMIT 1)",
                            "SELECT count(*) FROM name_run", "SELECT max(first_id) FROM name_pack"}) {
    Statement statement = db_.prepare(probe);
    if (!statement.step()) return failure(statement);
  }
  return layout_ == kLayoutVersion ? Check::Usable : Check::Older;
}

bool Library::createSchema() {
  // A new library is made without waiting for the disk (chooseJournal()
  // sets the sync level after): a kill leaves the file whole all the same,
  // and one that a power cut damages fails checkLayout() at the next
  // check, which sets it aside and fills a new one from the catalogues.
  // Synced, its making and its change to a log waited for seven syncs.
  if (!db_.execute("PRAGMA synchronous = OFF")) return false;
  // The page size takes effect only before the first table is written.
  if (!db_.execute(kPageSize) || !db_.execute("BEGIN IMMEDIATE")) return false;
  bool created = db_.execute(kCreateSchema) && db_.execute(kNamesVersionTriggers) &&
                 db_.execute("INSERT OR REPLACE INTO meta(key, value) VALUES('names_version', NULL)");
  if (created) {
    Statement version = db_.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES('layout', ?1)");
    created = version.bind(1, int64_t{kLayoutVersion}).run();
  }
  if (!created) {
    db_.execute("ROLLBACK");
    return false;
  }
  return db_.execute("COMMIT");
}

bool Library::keepNamesVersion() {
  Statement triggers = db_.prepare(kCountNamesVersionTriggers);
  Statement key = db_.prepare(kHasNamesVersion);
  if (!triggers.step() || !key.step()) return false;
  if (triggers.integer(0) == 3 && key.integer(0) == 1) return true;
  triggers.reset();
  key.reset();
  // Undrawn with the triggers made: the packs may have changed while there
  // were none (an upgrade makes name_pack again, dropping them).
  if (!db_.execute("BEGIN IMMEDIATE")) return false;
  if (!db_.execute(kNamesVersionTriggers) ||
      !db_.execute("INSERT OR REPLACE INTO meta(key, value) VALUES('names_version', NULL)") ||
      !db_.execute("COMMIT")) {
    db_.execute("ROLLBACK");
    return false;
  }
  return true;
}

bool Library::chooseJournal(const std::string& hostPath) {
  const bool network = isOnNetworkFileSystem(directoryOf(hostPath));
  // Stepped to its end: a change of journal commits when its statement
  // ends, and must, before the sync level is raised below (a new library's
  // change would otherwise wait for three syncs).
  Statement mode = db_.prepare(network ? "PRAGMA journal_mode = DELETE" : "PRAGMA journal_mode = WAL");
  if (!mode.run()) return false;
  // Each disc's rows are one transaction either way; NORMAL syncs the log
  // only at checkpoints, and whatever a power cut loses comes back from the
  // catalogues at the next check.
  // SQLite sizes its page cache in pages when the connection opens, from
  // the page size it had then: set again, it counts the library's own pages
  // (a new library's large pages would otherwise take 16 times the memory).
  if (!db_.execute("PRAGMA cache_size = -2000")) return false;
  // A merge of the name index's largest runs is one transaction of some
  // hundreds of megabytes in a library of millions of files: the log grows
  // to hold it, and is cut back to this size once checkpointed.
  if (!db_.execute("PRAGMA journal_size_limit = 67108864")) return false;
  // Debian's SQLite overwrites with zeros whatever a change frees, and every
  // page it adds besides the zeros it already has: a disc of 100,000 files
  // adds some 360 pages of 64 KB. The library holds nothing that the
  // catalogues beside it do not; a disc's removed rows stay in the free
  // space until it is used again.
  if (!db_.execute("PRAGMA secure_delete = OFF")) return false;
  // The log is left as it is when the check closes the library: copying it
  // into the database there would make every check wait for it at its end.
  // Readers read through the log, and tidy() copies it over once it grows
  // past kLogFramesCopied, rather than SQLite at the commit that the check
  // waits for.
  if (!network) {
    if (sqlite3_db_config(db_.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
      return false;
    sqlite3_wal_hook(db_.handle(), &Library::noteLogFrames, this);
  }
  return db_.execute(network ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
}

Library::Check Library::upgrade(OpenResult& result) {
  int error = SQLITE_OK;
  const int64_t from = layout_;
  if (upgradeLayout(db_, from, error)) {
    result.upgradedFrom = static_cast<int>(from);
    return checkLayout();
  }
  // A full disc or a busy library is no reason to give the old one up: its
  // rows hold the full names that the catalogues lack.
  if (isPassing(error) || error == SQLITE_FULL) {
    result.problem = std::string("it cannot be upgraded to the new layout: ") + sqlite3_errstr(error);
    return Check::Unavailable;
  }
  return Check::Foreign;
}

Library::OpenResult Library::openForWriting(const std::string& hostPath) {
  OpenResult result;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // One thread at a time uses the connection (the recorder thread while a
    // disc is recorded, see LibraryScanRecorder.h): SQLite need not lock it
    // on each of the calls that write a row.
    const int opened = db_.open(hostPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    Check check = Check::Foreign;
    if (opened == SQLITE_OK) {
      sqlite3_busy_timeout(db_.handle(), 5000);
      // The table the `file` rows are read from (FileRowWriter.h). Should
      // SQLite not take it, the statements that read it cannot be prepared
      // and each disc fails with its reason.
      addFileRowBatchTable(db_.handle());
      check = checkLayout();
    }
    if (check == Check::Empty && createSchema()) check = checkLayout();
    if (check == Check::Older) check = upgrade(result);
    // Without its version the library is written all the same; only its
    // mirror is not used.
    if (check == Check::Usable && chooseJournal(hostPath)) {
      keepNamesVersion();
      mirrorPath_ = mirrorPathFor(hostPath);
      result.ok = true;
      return result;
    }
    db_.close();
    if (check == Check::Unavailable && !result.problem.empty()) return result;
    if (check == Check::Unavailable || attempt > 0 || !pathExists(hostPath)) break;
    int error = 0;
    if (!setAside(hostPath, result.setAsideAs, error)) {
      result.problem = "it cannot be renamed: " + systemErrorText(error);
      result.setAsideAs.clear();
      return result;
    }
  }
  result.problem = "it cannot be created";
  return result;
}

bool Library::openForReading(const std::string& hostPath) {
  if (!pathExists(hostPath)) return false;
  if (db_.open(hostPath, SQLITE_OPEN_READONLY) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_.handle(), 5000);
  const Check check = checkLayout();
  if (check != Check::Usable) {
    db_.close();
    return false;
  }
  // A search reads the name packs where they lie in the file, without a
  // copy (see NamePack.h). SQLite caps the map at its own maximum. The page
  // cache, sized when the file opened, is sized again in the library's pages.
  db_.execute("PRAGMA mmap_size = 1099511627776");
  db_.execute("PRAGMA cache_size = -2000");
  mirrorPath_ = mirrorPathFor(hostPath);
  return true;
}

int Library::noteLogFrames(void* library, sqlite3*, const char*, int frames) {
  static_cast<Library*>(library)->logFrames_ = frames;
  return SQLITE_OK;
}

void Library::tidy() {
  // A merge that fails leaves the runs as they were, which a search reads
  // just as well.
  if (db_.execute("BEGIN IMMEDIATE")) {
    if (!mergeDueRuns(db_) || !db_.execute("COMMIT")) db_.execute("ROLLBACK");
  }
  // Passive, as SQLite's own: it copies what no reader still needs, and a
  // copy left short is finished by a later one.
  if (logFrames_ >= kLogFramesCopied &&
      sqlite3_wal_checkpoint_v2(db_.handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
          SQLITE_OK)
    logFrames_ = 0;
}

std::string Library::mirrorPathFor(const std::string& hostPath) {
  // A file mapped on one machine and replaced from another is gone from
  // under the map (the server knows nothing of it): reading it then kills
  // the reader. On a network file system the searches read the library.
  return isOnNetworkFileSystem(directoryOf(hostPath)) ? std::string() : nameMirrorPath(hostPath);
}

bool Library::writeNameMirror() {
  return db_.isOpen() && !mirrorPath_.empty() && library::writeNameMirror(db_, mirrorPath_);
}

NameMirrorReader* Library::nameMirror() {
  return db_.isOpen() && !mirrorPath_.empty() && mirror_.refresh(mirrorPath_) ? &mirror_ : nullptr;
}

std::set<std::string> Library::discs(bool completeOnly) {
  std::set<std::string> names;
  Statement rows = db_.prepare(completeOnly ? "SELECT catalogue FROM disc WHERE complete = 1"
                                            : "SELECT catalogue FROM disc");
  while (rows.step()) names.emplace(rows.text(0));
  return names;
}

bool Library::markSeen(const std::string& catalogue, const std::string& drive, int slot,
                       const std::string& label) {
  Statement update = db_.prepare(
      "UPDATE disc SET drive = ?1, slot = ?2, last_seen = ?3, label = coalesce(?5, label) WHERE catalogue = "
      "?4");
  update.bind(1, drive).bind(2, int64_t{slot}).bind(3, currentIsoTime()).bind(4, catalogue);
  if (label.empty()) {
    update.bindNull(5);
  } else {
    update.bind(5, label);
  }
  return update.run();
}

bool Library::deleteDiscRows(Database& db, const std::string& catalogue) {
  // The name index keeps the removed ids until its runs are merged (a
  // search takes only ids a pack holds); the runs made of nothing else go now.
  Statement range =
      db.prepare("SELECT min(first_id), max(first_id + rows - 1) FROM name_pack WHERE disc = ?1");
  if (!range.bind(1, catalogue).step()) return false;
  if (!range.isNull(0) && !dropRunsWithin(db, range.integer(0), range.integer(1))) return false;
  // The file rows first: they are found through the packs.
  const std::string removeFiles = std::string("DELETE FROM file WHERE ") + kDiscRows;
  for (const char* sql : {removeFiles.c_str(), "DELETE FROM name_pack WHERE disc = ?1",
                          "DELETE FROM disc WHERE catalogue = ?1"}) {
    Statement remove = db.prepare(sql);
    if (!remove.bind(1, catalogue).run()) return false;
  }
  return true;
}

bool Library::removeDisc(const std::string& catalogue) {
  if (!db_.execute("BEGIN IMMEDIATE")) return false;
  if (!deleteDiscRows(db_, catalogue) || !db_.execute("COMMIT")) {
    db_.execute("ROLLBACK");
    return false;
  }
  return true;
}

std::map<std::string, std::string> Library::labels() {
  std::map<std::string, std::string> found;
  Statement rows = db_.prepare("SELECT catalogue, label FROM disc WHERE label IS NOT NULL AND label <> ''");
  while (rows.step()) found.emplace(rows.text(0), rows.text(1));
  return found;
}

}  // namespace library
