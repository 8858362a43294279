#include "catalog/LibraryScanRecorder.h"

#include <system_error>
#include <utility>

#include "platform/Processors.h"
#include "platform/ThreadSignals.h"

namespace catalog {

namespace {

// The directory path of the entries that follow, from the disc's root in
// host bytes: "/" for the root, "/DOCS/IMAGES" below it.
class ScanPath {
 public:
  const std::string& text() const { return path_; }
  void enter(std::string_view name) {
    if (path_.size() > 1) path_ += '/';
    path_ += name;
  }
  void leave() {
    const size_t slash = path_.find_last_of('/');
    path_.resize(slash == 0 || slash == std::string::npos ? 1 : slash);
  }

 private:
  std::string path_ = "/";
};

}  // namespace

LibraryScanRecorder::LibraryScanRecorder(library::Library& library, std::string catalogue)
    : library_(library),
      recorder_(library),
      catalogue_(std::move(catalogue)),
      queue_(kBatches, processorsAvailable() <= 1 ? kWakeAtOnOneProcessor : 1),
      filling_(queue_.firstBatch()) {
  // The stop and terminal signals stay with the main thread.
  startWithoutSignals([this] { thread_ = std::thread([this] { record(); }); });
}

LibraryScanRecorder::~LibraryScanRecorder() {
  queue_.cancel();
  join();
  // recorder_ rolls back whatever it added, on this thread, now that the
  // recorder thread has ended.
}

void LibraryScanRecorder::join() {
  if (thread_.joinable()) thread_.join();
}

void LibraryScanRecorder::handOverIfFull() {
  if (filling_->full()) queue_.handOver(filling_);
}

void LibraryScanRecorder::fileFound(const DirectoryEntry& entry) {
  filling_->add(ScanEvent::Kind::File, entry);
  handOverIfFull();
}

void LibraryScanRecorder::directoryEntered(const DirectoryEntry& entry) {
  filling_->add(ScanEvent::Kind::DirectoryEntered, entry);
  handOverIfFull();
}

void LibraryScanRecorder::directoryLeft() {
  filling_->addDirectoryLeft();
  handOverIfFull();
}

void LibraryScanRecorder::record() {
  if (!recorder_.begin(catalogue_, library::DiscRecorder::Mirror::Draft)) {
    queue_.stop();
    return;
  }
  ScanPath path;
  // The path changes only where the scan enters or leaves a directory:
  // every other row is known to have the path of the row before, which the
  // recorder then need not compare.
  bool pathChanged = true;
  library::LibraryEntry row;
  std::unique_ptr<ScanBatch> batch;
  while ((batch = queue_.next(std::move(batch)))) {
    for (const ScanEvent& event : batch->events()) {
      if (event.kind == ScanEvent::Kind::DirectoryLeft) {
        path.leave();
        pathChanged = true;
        continue;
      }
      row.path = path.text();
      row.samePathAsBefore = !pathChanged;
      pathChanged = false;
      row.name = batch->nameOf(event);
      row.nameKnownValid = event.nameIsPrintableAscii;
      row.size = event.size;
      row.mtime = event.mtime;
      row.isDirectory = event.kind == ScanEvent::Kind::DirectoryEntered;
      recorder_.add(row);
      // The row keeps a view of the path: it is changed only after the add.
      if (row.isDirectory) {
        path.enter(row.name);
        pathChanged = true;
      }
    }
    // A recorder that failed takes nothing more; the scan goes on without it.
    if (recorder_.failed()) {
      queue_.stop();
      return;
    }
  }
  // The scan ended: the rest is written while the catalogue is finished.
  // A cancelled recorder is rolled back instead.
  if (!queue_.cancelled()) recorder_.finishRows();
}

void LibraryScanRecorder::scanEnded() {
  if (ended_) return;
  ended_ = true;
  queue_.close(std::move(filling_));
}

bool LibraryScanRecorder::commit(const library::DiscPlace& place, bool complete, const std::string& label) {
  scanEnded();
  join();
  if (!recorder_.commitRows(place, complete, label)) return false;
  // The name lists' mirror is brought up to the commit here too, beside
  // the next drive's scan, from the draft written with the disc's rows;
  // one that cannot be written is left to the searches to refuse.
  const auto tidy = [this] {
    library_.tidy();
    recorder_.writeNameMirror();
  };
  try {
    startWithoutSignals([this, tidy] { thread_ = std::thread(tidy); });
  } catch (const std::system_error&) {
    // No thread to be had: the check waits for the tidying instead.
    tidy();
  }
  return true;
}

}  // namespace catalog
