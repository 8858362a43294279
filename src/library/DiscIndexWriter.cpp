#include "library/DiscIndexWriter.h"

#include "library/NameFold.h"

namespace library {

namespace {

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

bool DiscIndexWriter::begin(const std::string& disc) {
  disc_ = disc;
  insertPack_ =
      db_.prepare("INSERT INTO name_pack(first_id, disc, rows, names, pack) VALUES(?1, ?2, ?3, ?4, ?5)");
  insertGram_ = db_.prepare("INSERT INTO name_gram(run, gram, ids) VALUES(?1, ?2, ?3)");
  insertRun_ = db_.prepare("INSERT INTO name_run(run, first_id, last_id, level) VALUES(?1, ?2, ?3, 0)");
  lastRun_ = db_.prepare("SELECT coalesce(max(run), 0) FROM name_run");
  pack_.clear();
  names_.clear();
  packFirstId_ = nextId_ = runFirstId_ = runLastId_ = -1;
  runGrams_.clear();
  return insertPack_.valid() && insertGram_.valid() && insertRun_.valid() && lastRun_.valid();
}

bool DiscIndexWriter::add(int64_t id, const PackRow& row) {
  if (packFirstId_ >= 0 && (id != nextId_ || pack_.bytes() + names_.bytes() >= kPackBytesWritten) &&
      !flushPack())
    return false;
  if (packFirstId_ < 0) packFirstId_ = id;
  pack_.add(row);
  names_.add(row.name, row.isDirectory);
  nextId_ = id + 1;
  if (row.isDirectory) return true;

  if (runFirstId_ >= 0 && id - runFirstId_ >= kRunRowsWritten && !flushRun()) return false;
  if (runFirstId_ < 0) runFirstId_ = id;
  runLastId_ = id;
  const auto offset = static_cast<uint64_t>(id - runFirstId_);
  // The index holds the trigrams of the folded name, as a search that
  // ignores case looks them up.
  foldText(row.name, foldedName_);
  forEachGram(foldedName_, [&](Gram gram) { runGrams_.push_back((uint64_t{gram} << 32) | offset); });
  return true;
}

bool DiscIndexWriter::flushPack() {
  if (packFirstId_ < 0) return true;
  insertPack_.bind(1, packFirstId_).bind(2, disc_).bind(3, int64_t{pack_.rows()});
  insertPack_.bindBlob(4, names_.finish()).bindBlob(5, pack_.finish());
  const bool written = insertPack_.run();
  insertPack_.reset();
  pack_.clear();
  names_.clear();
  packFirstId_ = -1;
  return written;
}

bool DiscIndexWriter::flushRun() {
  if (runFirstId_ < 0) return true;
  if (!lastRun_.step()) return false;
  const int64_t run = lastRun_.integer(0) + 1;
  lastRun_.reset();
  bool written = insertRun_.bind(1, run).bind(2, runFirstId_).bind(3, runLastId_).run();
  insertRun_.reset();
  sortByGram(runGrams_, sortSpace_);
  PostingWriter postings(runFirstId_);
  for (size_t at = 0; at < runGrams_.size() && written;) {
    const uint64_t gram = runGrams_[at] >> 32;
    postings.clear(runFirstId_);
    for (; at < runGrams_.size() && (runGrams_[at] >> 32) == gram; ++at)
      postings.add(runFirstId_ + static_cast<int64_t>(runGrams_[at] & 0xFFFFFFFF));
    written =
        insertGram_.bind(1, run).bind(2, static_cast<int64_t>(gram)).bindBlob(3, postings.finish()).run();
    insertGram_.reset();
  }
  runGrams_.clear();
  runFirstId_ = runLastId_ = -1;
  return written;
}

bool DiscIndexWriter::finish() { return flushPack() && flushRun(); }

void DiscIndexWriter::discard() {
  insertPack_ = Statement();
  insertGram_ = Statement();
  insertRun_ = Statement();
  lastRun_ = Statement();
  pack_.clear();
  names_.clear();
  packFirstId_ = nextId_ = runFirstId_ = runLastId_ = -1;
  runGrams_.clear();
  runGrams_.shrink_to_fit();
  sortSpace_.clear();
  sortSpace_.shrink_to_fit();
}

}  // namespace library
