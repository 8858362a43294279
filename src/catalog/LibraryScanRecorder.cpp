#include "catalog/LibraryScanRecorder.h"

namespace catalog {

library::LibraryEntry LibraryScanRecorder::rowOf(const DirectoryEntry& entry, bool isDirectory) const {
  library::LibraryEntry row;
  row.path = path_;
  row.name = entry.hostName;
  row.size = entry.size;
  row.mtime = entry.mtime;
  row.isDirectory = isDirectory;
  return row;
}

void LibraryScanRecorder::fileFound(const DirectoryEntry& entry) { recorder_.add(rowOf(entry, false)); }

void LibraryScanRecorder::directoryEntered(const DirectoryEntry& entry) {
  recorder_.add(rowOf(entry, true));
  if (path_.size() > 1) path_ += '/';
  path_ += entry.hostName;
}

void LibraryScanRecorder::directoryLeft() {
  const size_t slash = path_.find_last_of('/');
  path_.resize(slash == 0 ? 1 : slash);
}

}  // namespace catalog
