#pragma once
// DiscRecorder: writes one disc's rows into the library as one transaction.
// begin() removes whatever rows the disc had; add() is called for every file
// and directory; commit() adds the disc's row and makes it all visible at
// once. A recorder destroyed without commit() (the check ended early, the
// catalogue was not finished) rolls everything back, so the library never
// holds part of a disc, nor a disc whose catalogue does not exist.
//
// The file rows go in a batch at a time (FileRowWriter.h): a failure
// may show at a later add() or at finishRows(), and fails the disc all the
// same. Beside them it writes the disc's name packs and name index
// (DiscIndexWriter.h); after the commit it merges the index's runs when a
// tier is due (NameRunMerge.h), in a transaction of its own, so that a kill
// during the merge leaves the disc recorded and the runs as they were
// (Library::tidy; commitRows() leaves that to the caller).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "library/DiscIndexWriter.h"
#include "library/FileRowWriter.h"
#include "library/Library.h"
#include "library/NameMirrorDraft.h"
#include "library/Sqlite.h"

namespace library {

struct LibraryEntry {
  std::string_view path;  // host bytes: "/" for the root, "/DOCS/IMAGES" below it
  std::string_view name;  // host bytes
  // Set by a caller that knows `name` is valid UTF-8 (it found it to be
  // printable ASCII): it is then not checked again.
  bool nameKnownValid = false;
  // Set by a caller that knows `path` is that of the entry before (it walks
  // a directory's entries together): the path is then not compared.
  bool samePathAsBefore = false;
  bool sizeKnown = true;
  uint64_t size = 0;
  bool mtimeKnown = true;
  int64_t mtime = 0;  // seconds since 1970
  bool isDirectory = false;
};

struct DiscPlace {
  std::string drive;  // "E"; empty when unknown
  int slot = 0;       // changer slot; 0 for a plain drive
};

class DiscRecorder {
 public:
  explicit DiscRecorder(Library& library)
      : library_(library), db_(library.database()), rows_(db_), index_(db_) {}
  ~DiscRecorder();
  DiscRecorder(const DiscRecorder&) = delete;
  DiscRecorder& operator=(const DiscRecorder&) = delete;

  // Whether the recording also drafts the next name mirror
  // (NameMirrorDraft.h), for a caller that writes the mirror after the
  // commit (writeNameMirror below).
  enum class Mirror { Leave, Draft };
  // Opens the disc's transaction and removes its earlier rows. False (and
  // every later call does nothing) when the library cannot be written.
  bool begin(const std::string& catalogue, Mirror mirror = Mirror::Leave);
  void add(const LibraryEntry& entry);
  // No more rows come: writes what is still pending of them (the last name
  // pack, the last runs of the name index), so that commit() has only the
  // disc row left to add. Done by commit() when not called before.
  void finishRows();
  // Adds the disc row (`complete`: names and sizes are full; `label`: the
  // disc's volume label, empty when unknown) and commits, then tidies the
  // library (Library::tidy).
  bool commit(const DiscPlace& place, bool complete, const std::string& label = {});
  // The same without the tidying, for a caller that does it where nothing
  // waits for it.
  bool commitRows(const DiscPlace& place, bool complete, const std::string& label = {});
  // After the commit: brings the name mirror up to it, from the draft when
  // there is one that holds, else from the library
  // (Library::writeNameMirror). False when no mirror could be written.
  bool writeNameMirror();
  // Rolls back whatever was added (also done by the destructor), the
  // mirror's draft with it.
  void abandon();

  bool failed() const { return failed_; }
  // Why the first failure happened, in SQLite's words ("database or disk
  // is full"); empty while nothing failed.
  const std::string& problem() const { return problem_; }
  int64_t files() const { return files_; }

 private:
  // Marks the disc failed, keeping the first failure's reason.
  void fail();
  bool takeNextId();

  Library& library_;
  Database& db_;
  FileRowWriter rows_;
  DiscIndexWriter index_;
  NameMirrorDraft mirror_;
  std::string catalogue_;
  bool open_ = false;
  bool rowsFinished_ = false;
  bool failed_ = false;
  std::string problem_;
  int64_t nextId_ = 0;
  int64_t files_ = 0;
  uint64_t bytes_ = 0;
  // The path of the entry before, with its display form, while pathKnown_.
  std::string lastPath_;
  std::string lastPathShown_;
  bool lastPathValid_ = true;
  bool pathKnown_ = false;
  std::string nameShown_;
};

}  // namespace library
