#pragma once
// Library: the connection to LIBRARY.DB.
//
// For writing (the unattended check), the file is created when missing. A
// file that does not open as this library (not a database, damaged, another
// layout) is set aside under the first free name LIBRARY.DB.1, .2 ... with
// its journal files, and a new, empty library takes its place; the check
// then fills it again from the catalogues. A library of an earlier layout
// is upgraded in place (LibraryUpgrade.h); until then a reader takes it for
// none (it searches the catalogues).
//
// On a file system of this machine the library keeps a write-ahead log
// (readers never wait for the writer); on a network file system, which
// cannot share the log's memory map between machines, a rollback journal.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "library/NameMirror.h"
#include "library/Sqlite.h"

namespace library {

class Library {
 public:
  struct OpenResult {
    bool ok = false;
    std::string setAsideAs;  // host path of a file set aside; empty when none
    int upgradedFrom = 0;    // the layout of a library upgraded in place; 0 when none
    std::string problem;     // when not ok: why
  };

  // Opens (creating or replacing as above) the library `hostPath`.
  OpenResult openForWriting(const std::string& hostPath);
  // Opens an existing library read-only; false when it is missing, not a
  // database or of another layout.
  bool openForReading(const std::string& hostPath);

  Database& database() { return db_; }
  bool isOpen() const { return db_.isOpen(); }

  // The catalogue names that have rows, and which of them are complete.
  std::set<std::string> discs(bool completeOnly);
  // Records that disc `catalogue` was seen (verified) now at drive `drive`
  // ("E") and changer slot `slot` (0 for a plain drive). Nothing when the
  // library has no such disc.
  // A label given replaces the disc's; an empty one keeps what it had (the
  // disc may have been seen through a folder, which has none).
  bool markSeen(const std::string& catalogue, const std::string& drive, int slot,
                const std::string& label = "");
  // The volume label of each disc that has one, by catalogue name.
  std::map<std::string, std::string> labels();
  // Removes every row of disc `catalogue`, in a transaction of its own (a
  // disc whose new rows could not be written must not keep its old ones);
  // false when the library cannot be written.
  bool removeDisc(const std::string& catalogue);
  // The same inside a transaction already open on `db`.
  static bool deleteDiscRows(Database& db, const std::string& catalogue);

  // The work a disc's commit leaves, which need not delay what waits for
  // the commit: merges the name index's runs that are due, in a transaction
  // of its own (a kill during it leaves the disc recorded and the runs as
  // they were), and copies the log into the database once it holds
  // kLogFramesCopied pages or more.
  void tidy();
  // SQLite's own threshold for copying the log (wal_autocheckpoint).
  static constexpr int kLogFramesCopied = 1000;

  // Writes the name lists' mirror (NameMirror.h) beside the library when
  // it is not of the library's state; false when it could not be (the
  // searches then read the library, as without one).
  bool writeNameMirror();
  // The mirror beside the library, mapped again when it was replaced;
  // nullptr when there is none usable. Whether it is of the state a search
  // reads is for the search to ask (NameMirrorReader::mirrors).
  NameMirrorReader* nameMirror();
  // Where the mirror lies; empty when the library has none.
  const std::string& mirrorPath() const { return mirrorPath_; }

 private:
  enum class Check { Usable, Empty, Older, Foreign, Unavailable };
  Check checkLayout();
  Check upgrade(OpenResult& result);
  static Check failure(const Statement& statement);
  bool createSchema();
  // Adds names_version and its triggers to a library that lacks them.
  bool keepNamesVersion();
  bool chooseJournal(const std::string& hostPath);
  // Where the name mirror of the library `hostPath` lies; empty when it
  // has none (on a network file system).
  static std::string mirrorPathFor(const std::string& hostPath);
  // SQLite's call after each commit to the log: `frames` pages are in it.
  static int noteLogFrames(void* library, sqlite3* db, const char* name, int frames);

  Database db_;
  std::string mirrorPath_;  // empty: no mirror
  NameMirrorReader mirror_;
  int64_t layout_ = 0;  // as checkLayout() found it
  int logFrames_ = 0;   // in the log after the last commit (WAL only)
};

// The name a damaged library is moved to: `hostPath` + ".1", ".2" ... the
// first that is free.
std::string setAsideName(const std::string& hostPath);

}  // namespace library
