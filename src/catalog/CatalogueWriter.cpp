#include "catalog/CatalogueWriter.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>

#include "catalog/CatalogNames.h"
#include "catalog/CheckAbort.h"
#include "console/Console.h"
#include "core/EndMode.h"
#include "platform/DosDateTime.h"
#include "platform/File.h"
#include "platform/HostPath.h"
#include "platform/Terminal.h"
#include "screen/TextWin.h"
#include "tables/DataFileHandler.h"

namespace catalog {

namespace {

constexpr int kCreateFailurePauseMs = 3000;
// On a terminal the progress lines are shown at this pace at most: sending
// the whole screen for each of thousands of directories would cost more
// than the scan.
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

void removeProgramPath(const RWCString& path) {
  const std::optional<std::string> host = hostPath(path.view());
  if (host) removeFile(*host);
}

// False on failure, with the system's error number in `systemError` (0 when
// a path has no host form).
bool renameProgramPath(const RWCString& from, const RWCString& to, int& systemError) {
  systemError = 0;
  const std::optional<std::string> hostFrom = hostPath(from.view());
  const std::optional<std::string> hostTo = hostPath(to.view());
  return hostFrom && hostTo && renameFile(*hostFrom, *hostTo, &systemError);
}

void showProgress() {
  static auto lastShown = std::chrono::steady_clock::time_point();
  const auto now = std::chrono::steady_clock::now();
  if (now - lastShown < kProgressInterval) return;
  lastShown = now;
  flushConsole();
}

// Writes the `count` last decimal digits of `value` (not negative) at `out`.
void writeDigits(int value, int count, char* out) {
  for (int i = count - 1; i >= 0; --i, value /= 10) out[i] = static_cast<char>('0' + value % 10);
}

constexpr size_t kDateDigits = 8;

// The DATE field's YYYYMMDD of a packed date, the last one's digits kept:
// the files of a disc share their days.
class DateDigits {
 public:
  // The digits of `packed`; 0 bytes (a blank date) when the stamp has no date.
  size_t of(uint16_t packed, const char*& digits) {
    digits = digits_;
    if (packed == 0) return 0;
    if (packed != packed_) {
      writeDigits(packedYear(packed), 4, digits_);
      writeDigits(packedMonth(packed), 2, digits_ + 4);
      writeDigits(packedDay(packed), 2, digits_ + 6);
      packed_ = packed;
    }
    return kDateDigits;
  }

 private:
  uint16_t packed_ = 0;
  char digits_[kDateDigits] = {};
};

// The table under its unfinished name while it is written. Unless finished,
// it is closed and removed when the scan ends early (the run-abort unwinds
// through here). Meanwhile the engine's reports name the catalogue by its own
// name: the unfinished one means nothing to the user.
class UnfinishedCatalogue {
 public:
  UnfinishedCatalogue(DataFile& table, const RWCString& path, const RWCString& finalPath)
      : table_(table), path_(path) {
    theDataFileHandler.showNameAs(path.data(), finalPath.data());
  }
  ~UnfinishedCatalogue() {
    if (!finished_) {
      table_.close();
      removeUnfinishedFiles();
    }
    theDataFileHandler.forgetShownName(path_.data());
  }
  UnfinishedCatalogue(const UnfinishedCatalogue&) = delete;
  UnfinishedCatalogue& operator=(const UnfinishedCatalogue&) = delete;

  void removeUnfinishedFiles() const {
    removeProgramPath(indexPathOf(path_));
    removeProgramPath(path_);
  }
  void markFinished() { finished_ = true; }

 private:
  DataFile& table_;
  RWCString path_;
  bool finished_ = false;
};

// "what: the system's reason" when there is one.
RWCString withSystemReason(const RWCString& what, int systemError) {
  if (systemError == 0) return what;
  return what + ": " + RWCString(systemErrorText(systemError).c_str());
}

// "what: why the scan failed".
RWCString withScanFailure(const RWCString& what, const ScanFailure& failure) {
  if (failure.errorNumber != 0) return withSystemReason(what, failure.errorNumber);
  return what + ": " + RWCString(failure.text.c_str());
}

}  // namespace

struct CatalogueWriter::Fields {
  DataFile& table;
  DataField fileName, path, size, date;
  RWCString finalPath;
  // The record buffer keeps its fields from one append to the next
  // (appendStart(0)), so PATH is written only when the directory changes:
  // each directory scanned takes a number of its own, and `pathOf` is the
  // number of the directory whose path the buffer holds (0: none yet).
  uint64_t directoriesNumbered = 0;
  uint64_t pathOf = 0;
  DateDigits dates;

  Fields(DataFile& catalogue, const RWCString& finalName) : table(catalogue), finalPath(finalName) {
    fileName.init(table, kFileNameField);
    path.init(table, kPathField);
    size.init(table, kSizeField);
    date.init(table, kDateField);
  }
};

void CatalogueWriter::catalogueDisc(const RWCString& finalPath, char driveLetter) {
  const RWCString temporaryPath = unfinishedPath(finalPath);
  DataFile table(temporaryPath.data());
  defineTable(table, catalogueLayout());
  // From here on, leaving early removes whatever was written, also what a
  // create that failed part-way left (the index is made before the table).
  UnfinishedCatalogue unfinished(table, temporaryPath, finalPath);
  if (table.create() != 0) abortCheckAfterPause("cannot create " + finalPath, kCreateFailurePauseMs);
  // Under its unfinished name nobody relies on a record of it before the
  // rename: its appends are written in batches, for speed. It is filled once,
  // so its tag is built from all keys at the close.
  table.gatherAppends(true);
  table.buildTagsAtClose();
  // The workers read ahead; the records are written here, in depth-first
  // order. Leaving early stops the workers. The feed is kept until the
  // catalogue is closed, its room given back before (see releaseRoom).
  ScanFeed feed;
  {
    Fields fields(table, finalPath);
    RWCString path = RWCString(1, driveLetter) + ":\\";
    const std::shared_ptr<ScanFeed::Directory> top = feed.start(path + "*.*");
    scanDirectory(path, feed, *top, feed.open(*top), true, fields);
    // Told before the feed's room is freed: the observer's own finishing
    // starts that much sooner.
    if (observer_) observer_->scanEnded();
  }
  feed.releaseRoom();
  // A catalogue whose last records, index or header did not reach the file
  // is no catalogue: it is removed as unfinished.
  if (table.close() != 0) failWriting(finalPath);
  unfinished.markFinished();
  // The index first: a table under its own name always has its index beside it.
  int renameError = 0;
  const bool indexNamed = renameProgramPath(indexPathOf(temporaryPath), indexPathOf(finalPath), renameError);
  if (!indexNamed || !renameProgramPath(temporaryPath, finalPath, renameError)) {
    unfinished.removeUnfinishedFiles();
    // An index that took the name without its table belongs to no table.
    if (indexNamed) removeProgramPath(indexPathOf(finalPath));
    abortCheckAfterPause(withSystemReason("cannot create " + finalPath, renameError), kCreateFailurePauseMs);
  }
}

void CatalogueWriter::failWriting(const RWCString& finalPath) {
  abortCheckAfterPause(withSystemReason("cannot write " + finalPath, theDataFileHandler.systemError()),
                       kCreateFailurePauseMs);
}

void CatalogueWriter::scanDirectory(RWCString& directoryPath, ScanFeed& feed, ScanFeed::Directory& directory,
                                    const ScanFeed::Opening& opening, bool isRoot, Fields& fields) {
  // A directory that is not entered (a link cycle, no permission) is not
  // indexed; the root always is, an empty or missing one too.
  if (!isRoot && !opening.entered && !opening.failure.failed()) return;
  theTextWin.newline().write("Indexing ").write(directoryPath);
  showProgress();
  // The path's own length: it is extended for each subdirectory met, and
  // cut back after (one text for the whole scan, no copy a directory).
  const size_t pathLength = directoryPath.length();
  const uint64_t thisDirectory = ++fields.directoriesNumbered;
  ScanFeed::Batch batch;
  while (feed.next(directory, batch)) {
    for (const ScanFeed::Item& item : batch) {
      if (stopRequested()) throw EndMode::KeepOutput;
      // The fields are filled from the entry's own bytes and digits written
      // in place: no text is built for a file.
      const DirectoryEntry& entry = item.entry;
      if (entry.attributes & kAttrDirectory) {
        // Directories whose name begins with "." have no entries to scan.
        if (!item.below) continue;
        // Opened first: the directory's date and identity come with its opening.
        const ScanFeed::Opening& below = feed.open(*item.below);
        if (observer_) observer_->directoryEntered(below.entry);
        directoryPath.append(entry.name.data(), entry.name.size()).append('\\');
        scanDirectory(directoryPath, feed, *item.below, below, false, fields);
        directoryPath.truncate(pathLength);
        if (observer_) observer_->directoryLeft();
        continue;
      }
      if (fields.table.appendStart(0) != 0) failWriting(fields.finalPath);
      fields.fileName.assign(entry.name.data(), entry.name.size());
      if (fields.pathOf != thisDirectory) {
        // Without the drive ("E:").
        fields.path.assign(directoryPath.data() + 2, pathLength - 2);
        fields.pathOf = thisDirectory;
      }
      // More than eight digits cannot be stored; the engine marks any such
      // size with asterisks, also one past the range of its integer.
      fields.size.assignInt(static_cast<long>(std::min<uint64_t>(entry.size, INT_MAX)));
      const char* date = nullptr;
      const size_t dateLength = fields.dates.of(entry.date, date);
      fields.date.assign(date, dateLength);
      if (fields.table.append() != 0) failWriting(fields.finalPath);
      if (observer_) observer_->fileFound(entry);
    }
  }
  // A directory read only in part would make a catalogue that looks whole.
  const ScanFailure failure = feed.failure(directory);
  if (failure.failed()) {
    abortCheckAfterPause(withScanFailure("cannot read " + directoryPath, failure), kCreateFailurePauseMs);
  }
}

void CatalogueWriter::clearUnfinished() {
  for (const char* pattern : {"~*.DBF", "~*.CDX"}) {
    FileFinder finder;
    for (bool none = finder.first(cataloguePath(pattern)); !none; none = finder.next()) {
      removeProgramPath(cataloguePath(RWCString(finder.hostName())));
    }
  }
}

}  // namespace catalog
