#include "library/DiscIndexWriter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "library/LibrarySchema.h"
#include "library/NameRunMerge.h"

namespace library {

namespace {

static_assert(kRunRowsWritten <= SpanGrams::kMostRows, "a span's offsets fit in 16 bits");

// The lists of a run go to name_gram this many rows a statement: SQLite's
// work for each statement (its cursor opened, the row's place sought from
// the root, the statement ended) is then shared by that many rows, written
// in the order they would be one by one. OR FAIL: a statement of many rows
// that may stop part way would have SQLite first copy each page it changes
// to a temporary file, so as to take back just its own rows; a disc whose
// rows fail is rolled back whole instead.
constexpr int kGramRowsPerInsert = 32;

std::string gramInsertSql(int rows) {
  std::string sql = "INSERT OR FAIL INTO name_gram(key, ids) VALUES";
  for (int row = 0; row < rows; ++row) sql += row == 0 ? "(?,?)" : ",(?,?)";
  return sql;
}

// How many runs of level 0 the library ends with (in id order), counted up
// to one tier: a new disc's runs come after all of them.
bool lowRunsAtEnd(Database& db, int64_t& count) {
  Statement levels = db.prepare("SELECT level FROM name_run ORDER BY first_id DESC LIMIT ?1");
  levels.bind(1, int64_t{kRunsMerged});
  count = 0;
  bool counting = true;
  while (levels.step()) {
    if (levels.integer(0) != 0) counting = false;
    if (counting) ++count;
  }
  return levels.lastResult() == SQLITE_DONE;
}

}  // namespace

bool DiscIndexWriter::begin(const std::string& disc, NameMirrorDraft* mirror) {
  disc_ = disc;
  mirror_ = mirror;
  // OR FAIL, as the `file` rows (FileRowWriter.cpp): the table's trigger
  // makes each insert two writes that SQLite would otherwise undo alone,
  // from a copy of every page they change (some 40 MB a disc of 100,000
  // files, to a temporary file). A disc that fails is rolled back whole.
  insertPack_ = db_.prepare(
      "INSERT OR FAIL INTO name_pack(first_id, disc, rows, names, pack) VALUES(?1, ?2, ?3, ?4, ?5)");
  insertGram_ = db_.prepare("INSERT INTO name_gram(key, ids) VALUES(?1, ?2)");
  insertGrams_ = db_.prepare(gramInsertSql(kGramRowsPerInsert).c_str());
  insertRun_ = db_.prepare("INSERT INTO name_run(run, first_id, last_id, level) VALUES(?1, ?2, ?3, ?4)");
  lastRun_ = db_.prepare("SELECT coalesce(max(run), 0) FROM name_run");
  pack_.clear();
  names_.clear();
  packFirstId_ = nextId_ = spanFirstId_ = spanLastId_ = -1;
  span_.clear();
  for (Chunk& chunk : pending_) spare_.push_back(std::move(chunk));
  pending_.clear();
  // A tier of level-0 runs that the library ends with is completed first
  // (its merge is due after the commit), so that no run of level 1 comes
  // after runs of level 0. A complete tier (its merge failed) needs none.
  int64_t lowRuns = 0;
  if (!lowRunsAtEnd(db_, lowRuns)) return false;
  lowRunsToComplete_ = lowRuns % kRunsMerged == 0 ? 0 : kRunsMerged - lowRuns % kRunsMerged;
  return insertPack_.valid() && insertGram_.valid() && insertGrams_.valid() && insertRun_.valid() &&
         lastRun_.valid() && tails_.begin(disc);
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

  // A span ends after kRunRowsWritten ids, or earlier when its names are so
  // long that sorting their trigrams would take more memory than allowed.
  if (spanFirstId_ >= 0 &&
      (id - spanFirstId_ >= kRunRowsWritten || span_.occurrences() >= kSpanOccurrences) && !closeChunk())
    return false;
  if (spanFirstId_ < 0) spanFirstId_ = id;
  spanLastId_ = id;
  // The index holds the trigrams of the folded name, as a search that
  // ignores case looks them up.
  span_.addName(static_cast<uint32_t>(id - spanFirstId_), row.name);
  return true;
}

bool DiscIndexWriter::flushPack() {
  if (packFirstId_ < 0) return true;
  insertPack_.bind(1, packFirstId_).bind(2, disc_).bind(3, int64_t{pack_.rows()});
  const std::string_view names = names_.finish();
  const std::string_view pack = pack_.finish();
  insertPack_.bindBlobInPlace(4, names).bindBlobInPlace(5, pack);
  const bool written = insertPack_.run() && tails_.wrote(names.size() + pack.size());
  if (written && mirror_) mirror_->addPack(packFirstId_, pack_.rows(), names);
  insertPack_.reset();
  pack_.clear();
  names_.clear();
  packFirstId_ = -1;
  return written;
}

bool DiscIndexWriter::closeChunk() {
  if (spanFirstId_ < 0) return true;
  Chunk chunk;
  if (!spare_.empty()) {
    chunk = std::move(spare_.back());
    spare_.pop_back();
  }
  chunk.firstId = spanFirstId_;
  chunk.lastId = spanLastId_;
  span_.sorted(chunk.grams, chunk.listEnds, chunk.offsets);
  spanFirstId_ = spanLastId_ = -1;

  if (lowRunsToComplete_ > 0) {
    --lowRunsToComplete_;
    const bool written = writeRun(&chunk, 1, 0);
    spare_.push_back(std::move(chunk));
    return written;
  }
  pending_.push_back(std::move(chunk));
  if (pending_.size() < static_cast<size_t>(kRunsMerged)) {
    if (pendingBytes() <= kPendingBytes) return true;
    // Names so long that eight spans' lists would not fit in the memory
    // the check has: the spans kept become runs of level 0, and so does the
    // rest of their tier, to be merged after the commit. Their memory goes.
    lowRunsToComplete_ = kRunsMerged - static_cast<int64_t>(pending_.size());
    const bool written = writePendingChunks();
    spare_.clear();
    return written;
  }
  const bool written = writeRun(pending_.data(), pending_.size(), 1);
  for (Chunk& done : pending_) spare_.push_back(std::move(done));
  pending_.clear();
  return written;
}

bool DiscIndexWriter::writeRun(const Chunk* chunks, size_t count, int64_t level) {
  if (!lastRun_.step()) return false;
  const int64_t run = lastRun_.integer(0) + 1;
  lastRun_.reset();
  const int64_t firstId = chunks[0].firstId;
  bool written =
      insertRun_.bind(1, run).bind(2, firstId).bind(3, chunks[count - 1].lastId).bind(4, level).run();
  insertRun_.reset();
  // Each trigram's list joins the chunks' lists in chunk order: their ids
  // ascend from one chunk to the next.
  std::vector<size_t> at(count, 0);
  while (written) {
    uint32_t gram = 0;
    bool any = false;
    for (size_t c = 0; c < count; ++c) {
      if (at[c] < chunks[c].grams.size() && (!any || chunks[c].grams[at[c]] < gram)) {
        gram = chunks[c].grams[at[c]];
        any = true;
      }
    }
    if (!any) break;
    postings_.clear(firstId);
    for (size_t c = 0; c < count; ++c) {
      const Chunk& chunk = chunks[c];
      if (at[c] >= chunk.grams.size() || chunk.grams[at[c]] != gram) continue;
      const uint32_t begin = at[c] == 0 ? 0 : chunk.listEnds[at[c] - 1];
      postings_.addAscending(chunk.firstId, chunk.offsets.data() + begin, chunk.listEnds[at[c]] - begin);
      ++at[c];
    }
    postings_.finishInto(gramLists_);
    gramRows_.emplace_back(run * kGramKeyRun + gram, gramLists_.size());
    if (gramRows_.size() == kGramRowsPerInsert) written = writeGramRows();
  }
  if (written) written = writeGramRows();
  gramRows_.clear();
  gramLists_.clear();
  return written;
}

bool DiscIndexWriter::writeGramRows() {
  // The lists lie side by side in gramLists_, each ending where its row says.
  bool written = true;
  const bool whole = gramRows_.size() == kGramRowsPerInsert;
  size_t begin = 0;
  int parameter = 1;
  for (const auto& [key, end] : gramRows_) {
    const std::string_view list(gramLists_.data() + begin, end - begin);
    begin = end;
    if (whole) {
      insertGrams_.bind(parameter, key).bindBlobInPlace(parameter + 1, list);
      parameter += 2;
      continue;
    }
    written = written && insertGram_.bind(1, key).bindBlobInPlace(2, list).run();
    insertGram_.reset();
  }
  if (whole) {
    written = insertGrams_.run();
    insertGrams_.reset();
  }
  written = written && tails_.wrote(gramLists_.size());
  gramRows_.clear();
  gramLists_.clear();
  return written;
}

size_t DiscIndexWriter::pendingBytes() const {
  size_t bytes = 0;
  for (const Chunk& chunk : pending_)
    bytes += chunk.offsets.size() * sizeof(uint16_t) + chunk.grams.size() * 2 * sizeof(uint32_t);
  return bytes;
}

bool DiscIndexWriter::writePendingChunks() {
  bool written = true;
  for (const Chunk& chunk : pending_) written = written && writeRun(&chunk, 1, 0);
  for (Chunk& done : pending_) spare_.push_back(std::move(done));
  pending_.clear();
  return written;
}

bool DiscIndexWriter::finish() { return flushPack() && closeChunk() && writePendingChunks(); }

void DiscIndexWriter::discard() {
  insertPack_ = Statement();
  insertGram_ = Statement();
  insertGrams_ = Statement();
  gramRows_ = {};
  gramLists_ = {};
  insertRun_ = Statement();
  lastRun_ = Statement();
  tails_.discard();
  pack_.clear();
  names_.clear();
  packFirstId_ = nextId_ = spanFirstId_ = spanLastId_ = -1;
  span_ = SpanGrams();
  postings_ = PostingWriter(0);
  pending_.clear();
  pending_.shrink_to_fit();
  spare_.clear();
  spare_.shrink_to_fit();
}

}  // namespace library
