#include "library/DiscRecorder.h"

#include <algorithm>

#include "library/HostText.h"
#include "library/NameFold.h"
#include "library/NameGrams.h"
#include "platform/CalendarTime.h"

namespace library {

namespace {

constexpr const char* kInsertFile =
    "INSERT INTO file(disc, path, name, size, mtime, is_dir, path_bytes, name_bytes) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
constexpr const char* kInsertGram = "INSERT INTO name_gram(gram, first_id, disc, ids) VALUES(?1, ?2, ?3, ?4)";
constexpr const char* kInsertDisc =
    "INSERT INTO disc(catalogue, drive, slot, files, bytes, catalogued, last_seen, complete, label) "
    "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?6, ?7, ?8)";

// Sorts (trigram << 32 | offset) pairs by trigram in two stable passes of
// 12 bits each. The pairs arrive with their offsets ascending, so a stable
// sort by trigram alone gives the order of the whole value, several times
// faster than a comparison sort of millions of pairs.
void sortByGram(std::vector<uint64_t>& pairs, std::vector<uint64_t>& space) {
  constexpr int kBits = 12;
  constexpr size_t kBuckets = size_t{1} << kBits;
  space.resize(pairs.size());
  for (const int shift : {32, 32 + kBits}) {
    std::vector<size_t> start(kBuckets + 1, 0);
    for (const uint64_t pair : pairs) ++start[((pair >> shift) & (kBuckets - 1)) + 1];
    for (size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
    for (const uint64_t pair : pairs) space[start[(pair >> shift) & (kBuckets - 1)]++] = pair;
    pairs.swap(space);
  }
}

}  // namespace

DiscRecorder::~DiscRecorder() { abandon(); }

void DiscRecorder::fail() {
  // The connection's message is that of its last call: taken before a
  // rollback replaces it.
  if (!failed_) problem_ = db_.errorText();
  failed_ = true;
}

bool DiscRecorder::begin(const std::string& catalogue) {
  catalogue_ = catalogue;
  if (!db_.execute("BEGIN IMMEDIATE")) {
    fail();
    return false;
  }
  open_ = true;
  if (!Library::deleteDiscRows(db_, catalogue)) fail();
  insertFile_ = db_.prepare(kInsertFile);
  insertGram_ = db_.prepare(kInsertGram);
  if (!insertFile_.valid() || !insertGram_.valid()) fail();
  if (failed_) abandon();
  return !failed_;
}

void DiscRecorder::storeText(int textColumn, int bytesColumn, std::string_view bytes) {
  if (isValidUtf8(bytes)) {
    insertFile_.bind(textColumn, bytes).bindNull(bytesColumn);
  } else {
    insertFile_.bind(textColumn, displayForm(bytes)).bindBlob(bytesColumn, bytes);
  }
}

void DiscRecorder::add(const LibraryEntry& entry) {
  if (!open_ || failed_) return;
  insertFile_.bind(1, catalogue_);
  if (entry.path != lastPath_) {
    lastPath_.assign(entry.path);
    lastPathValid_ = isValidUtf8(lastPath_);
    lastPathShown_ = lastPathValid_ ? std::string() : displayForm(lastPath_);
  }
  if (lastPathValid_) {
    insertFile_.bind(2, lastPath_).bindNull(7);
  } else {
    insertFile_.bind(2, lastPathShown_).bindBlob(7, lastPath_);
  }
  storeText(3, 8, entry.name);
  // SQLite's integers are signed 64-bit: a size beyond that cannot occur on
  // any file system, and is capped rather than stored negative.
  const auto size = static_cast<int64_t>(std::min<uint64_t>(entry.size, INT64_MAX));
  if (entry.sizeKnown) {
    insertFile_.bind(4, size);
  } else {
    insertFile_.bindNull(4);
  }
  if (entry.mtimeKnown) {
    insertFile_.bind(5, entry.mtime);
  } else {
    insertFile_.bindNull(5);
  }
  insertFile_.bind(6, int64_t{entry.isDirectory ? 1 : 0});
  const bool inserted = insertFile_.run();
  insertFile_.reset();
  if (!inserted) {
    fail();
    return;
  }
  if (entry.isDirectory) return;
  ++files_;
  if (entry.sizeKnown) bytes_ += entry.size;

  // Only files are indexed by name: a search finds files.
  const int64_t id = sqlite3_last_insert_rowid(db_.handle());
  if (segmentFirstId_ < 0) segmentFirstId_ = id;
  if (id - segmentFirstId_ >= kSegmentRowsWritten) {
    flushSegment();
    segmentFirstId_ = id;
  }
  const auto offset = static_cast<uint64_t>(id - segmentFirstId_);
  // The index holds the trigrams of the folded name, as a search that
  // ignores case looks them up.
  foldText(entry.name, foldedName_);
  forEachGram(foldedName_, [&](Gram gram) { segmentGrams_.push_back((uint64_t{gram} << 32) | offset); });
}

void DiscRecorder::flushSegment() {
  if (segmentGrams_.empty()) return;
  sortByGram(segmentGrams_, sortSpace_);
  size_t at = 0;
  while (at < segmentGrams_.size() && !failed_) {
    const uint64_t gram = segmentGrams_[at] >> 32;
    postings_.clear();
    uint64_t previous = 0;
    bool first = true;
    for (; at < segmentGrams_.size() && (segmentGrams_[at] >> 32) == gram; ++at) {
      const uint64_t offset = segmentGrams_[at] & 0xFFFFFFFF;
      if (!first && offset == previous) continue;  // the trigram twice in one name
      appendVarint(postings_, offset - previous);
      previous = offset;
      first = false;
    }
    insertGram_.bind(1, static_cast<int64_t>(gram))
        .bind(2, segmentFirstId_)
        .bind(3, catalogue_)
        .bindBlob(4, std::string_view(reinterpret_cast<const char*>(postings_.data()), postings_.size()));
    if (!insertGram_.run()) fail();
    insertGram_.reset();
  }
  segmentGrams_.clear();
}

bool DiscRecorder::commit(const DiscPlace& place, bool complete, const std::string& label) {
  if (!open_ || failed_) {
    abandon();
    return false;
  }
  flushSegment();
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
  if (failed_ || !disc.run() || !db_.execute("COMMIT")) {
    fail();
    abandon();
    return false;
  }
  open_ = false;
  return true;
}

void DiscRecorder::abandon() {
  insertFile_ = Statement();
  insertGram_ = Statement();
  if (open_) db_.execute("ROLLBACK");
  open_ = false;
  segmentGrams_.clear();
  segmentGrams_.shrink_to_fit();
  sortSpace_.clear();
  sortSpace_.shrink_to_fit();
}

}  // namespace library
