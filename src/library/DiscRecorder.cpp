#include "library/DiscRecorder.h"

#include <algorithm>

#include "library/HostText.h"
#include "library/LibrarySchema.h"
#include "library/NameMirror.h"
#include "platform/CalendarTime.h"

namespace library {

namespace {

constexpr const char* kInsertDisc =
    "INSERT INTO disc(catalogue, drive, slot, files, bytes, catalogued, last_seen, complete, label) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)";
// Ids are never used twice: the next one is past every id given before,
// removed rows included (meta 'next_id'), and past every row there is.
constexpr const char* kNextId =
    "SELECT max(coalesce((SELECT value FROM meta WHERE key = 'next_id'), 1), "
    "coalesce((SELECT max(id) FROM file), 0) + 1)";
constexpr const char* kKeepNextId = "INSERT OR REPLACE INTO meta(key, value) VALUES('next_id', ?1)";

}  // namespace

DiscRecorder::~DiscRecorder() { abandon(); }

void DiscRecorder::fail() {
  // The connection's message is that of its last call: taken before a
  // rollback replaces it.
  if (!failed_) problem_ = rows_.problem().empty() ? db_.errorText() : rows_.problem();
  failed_ = true;
}

bool DiscRecorder::takeNextId() {
  Statement next = db_.prepare(kNextId);
  if (!next.step()) return false;
  nextId_ = next.integer(0);
  return true;
}

bool DiscRecorder::begin(const std::string& catalogue, Mirror mirror) {
  catalogue_ = catalogue;
  if (!db_.execute("BEGIN IMMEDIATE")) {
    fail();
    return false;
  }
  open_ = true;
  rowsFinished_ = false;
  pathKnown_ = false;
  // The draft notes the library's state before the disc's old rows go. One
  // that cannot be made leaves the mirror to be written from the library.
  mirror_.drop();
  const bool drafting = mirror == Mirror::Draft && !library_.mirrorPath().empty() &&
                        mirror_.begin(db_, library_.mirrorPath(), catalogue);
  if (!Library::deleteDiscRows(db_, catalogue) || !takeNextId() || !rows_.begin(catalogue_) ||
      !index_.begin(catalogue, drafting ? &mirror_ : nullptr))
    fail();
  if (failed_) abandon();
  return !failed_;
}

void DiscRecorder::add(const LibraryEntry& entry) {
  if (!open_ || failed_) return;
  if (rowsFinished_) {
    // The disc's last pack and runs are written: a row now would be in
    // neither. The disc is left out rather than found in part.
    failed_ = true;
    problem_ = "an entry came after the disc's last";
    return;
  }
  if (nextId_ == INT64_MAX) {
    // Not reached in practice: ids are taken one a row from 1 on.
    failed_ = true;
    problem_ = "the library has no row ids left";
    return;
  }
  const int64_t id = nextId_++;
  // Entries of one directory come together: their path is compared once
  // here (or not at all when the caller knows it), checked once, and the
  // writers below are told it is the row before's.
  const bool samePath = pathKnown_ && (entry.samePathAsBefore || entry.path == lastPath_);
  if (!samePath) {
    lastPath_.assign(entry.path);
    lastPathValid_ = isValidUtf8(lastPath_);
    lastPathShown_ = lastPathValid_ ? lastPath_ : displayForm(lastPath_);
    pathKnown_ = true;
  }
  const bool nameValid = entry.nameKnownValid || isValidUtf8(entry.name);
  if (!nameValid) nameShown_ = displayForm(entry.name);
  // SQLite's integers are signed 64-bit: a size beyond that cannot occur on
  // any file system, and is capped rather than stored negative.
  const auto size = static_cast<int64_t>(std::min<uint64_t>(entry.size, INT64_MAX));

  FileRow file;
  file.path = lastPathShown_;
  file.samePathAsBefore = samePath;
  if (!lastPathValid_) file.pathBytes = lastPath_;
  file.name = nameValid ? entry.name : std::string_view(nameShown_);
  if (!nameValid) file.nameBytes = entry.name;
  file.sizeKnown = entry.sizeKnown;
  file.size = size;
  file.mtimeKnown = entry.mtimeKnown;
  file.mtime = entry.mtime;
  file.isDirectory = entry.isDirectory;
  if (!rows_.add(id, file)) {
    fail();
    return;
  }

  // The pack holds the row as the file table shows it.
  PackRow row;
  row.path = file.path;
  row.samePathAsBefore = samePath;
  row.name = file.name;
  row.isDirectory = entry.isDirectory;
  row.sizeKnown = entry.sizeKnown;
  row.size = size;
  row.mtimeKnown = entry.mtimeKnown;
  row.mtime = entry.mtime;
  if (!index_.add(id, row)) {
    fail();
    return;
  }
  if (entry.isDirectory) return;
  ++files_;
  if (entry.sizeKnown) bytes_ += entry.size;
}

void DiscRecorder::finishRows() {
  if (!open_ || failed_ || rowsFinished_) return;
  if (!rows_.flush() || !index_.finish()) fail();
  rowsFinished_ = true;
  // The index writer is done with: its memory (the chunks kept for a run,
  // the span's tables, some MB) goes back here, on the thread that took it
  // and beside the catalogue's close, rather than in the commit the check
  // waits for.
  index_.discard();
  // The pages changed so far go to the log now, beside the catalogue's
  // close, rather than in the commit that the check waits for. A flush that
  // fails leaves them to the commit, which says whether they were written.
  if (!failed_) db_.flushCache();
}

bool DiscRecorder::commit(const DiscPlace& place, bool complete, const std::string& label) {
  if (!commitRows(place, complete, label)) return false;
  library_.tidy();
  return true;
}

bool DiscRecorder::commitRows(const DiscPlace& place, bool complete, const std::string& label) {
  finishRows();
  if (!open_ || failed_) {
    abandon();
    return false;
  }
  rows_.discard();
  index_.discard();
  Statement keep = db_.prepare(kKeepNextId);
  Statement disc = db_.prepare(kInsertDisc);
  disc.bind(1, catalogue_)
      .bind(3, int64_t{place.slot})
      .bind(4, files_)
      .bind(5, static_cast<int64_t>(std::min<uint64_t>(bytes_, INT64_MAX)))
      .bind(6, currentIsoTime())
      .bind(7, int64_t{complete ? 1 : 0});
  if (place.drive.empty()) {
    disc.bindNull(2);
  } else {
    disc.bind(2, place.drive);
  }
  if (label.empty()) {
    disc.bindNull(8);
  } else {
    disc.bind(8, label);
  }
  // The packs changed: names_version is drawn anew in the same commit, on
  // the page the next id was written to, so that the mirror written after
  // it (NameMirror.h) needs no commit of its own.
  if (!keep.bind(1, nextId_).run() || !disc.run() || !db_.execute(kDrawNamesVersion)) {
    fail();
    abandon();
    return false;
  }
  // The value this commit makes the library's, for the mirror's draft.
  if (mirror_.active()) mirror_.noteVersion(readNamesVersion(db_));
  if (!db_.execute("COMMIT")) {
    fail();
    abandon();
    return false;
  }
  open_ = false;
  return true;
}

bool DiscRecorder::writeNameMirror() {
  // A draft is finished only for a disc committed (open_ is cleared only
  // there; a rollback drops the draft).
  if (!open_ && !failed_ && mirror_.active() && mirror_.finish()) return true;
  mirror_.drop();
  return library_.writeNameMirror();
}

void DiscRecorder::abandon() {
  rows_.discard();
  index_.discard();
  mirror_.drop();
  if (open_) db_.execute("ROLLBACK");
  open_ = false;
}

}  // namespace library
