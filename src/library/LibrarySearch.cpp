#include "library/LibrarySearch.h"

#include <algorithm>
#include <set>

#include "library/NameFold.h"
#include "library/NameGrams.h"
#include "library/PackCursor.h"

namespace library {

namespace {

constexpr int kMinimumRun = 3;
// Intersecting more lists stops paying once few candidates are left: each
// one costs a look-up in its pack.
constexpr size_t kEnoughCandidates = 64;
// The most trigrams whose list sizes are weighed. A long literal name has
// dozens; a handful spread over it narrow the answer just as well.
constexpr size_t kMostGramsWeighed = 8;

}  // namespace

std::string LibrarySearch::joinPath(std::string_view path, std::string_view name) {
  std::string joined;
  joinPath(path, name, joined);
  return joined;
}

void LibrarySearch::joinPath(std::string_view path, std::string_view name, std::string& out) {
  out.clear();
  if (!path.empty() && path != "/") out.append(path);
  out += '/';
  out.append(name);
}

std::vector<uint32_t> LibrarySearch::indexGrams() const {
  std::vector<std::string> runs;
  if (target_ == Target::Name) {
    runs = pattern_.literalRuns();
  } else {
    const std::string suffix = pattern_.literalSuffix();
    // With no wildcard at all the whole text must equal the pattern; the
    // part after its last "/" is the name.
    const std::string nameRun =
        suffix.substr(suffix.find_last_of('/') == std::string::npos ? 0 : suffix.find_last_of('/') + 1);
    const bool inName = pattern_.isLiteral() || suffix.find('/') == std::string::npos;
    if (inName) runs.push_back(nameRun);
  }
  std::vector<uint32_t> grams;
  std::set<uint32_t> seen;
  for (const std::string& run : runs) {
    if (run.size() < static_cast<size_t>(kMinimumRun)) continue;
    // The index holds folded trigrams; with exact case the check of each
    // candidate does the rest.
    std::string folded;
    foldText(run, folded);
    forEachGram(folded, [&](Gram gram) {
      if (seen.insert(gram).second) grams.push_back(gram);
    });
  }
  if (grams.size() > kMostGramsWeighed) {
    std::vector<uint32_t> spread;
    for (size_t i = 0; i < kMostGramsWeighed; ++i)
      spread.push_back(grams[i * grams.size() / kMostGramsWeighed]);
    grams = spread;
  }
  return grams;
}

void LibrarySearch::readRow(const Statement& row, LibraryMatch& match) {
  match.id = row.integer(0);
  match.disc = row.text(1);
  match.path = row.text(2);
  match.name = row.text(3);
  match.sizeKnown = !row.isNull(4);
  match.size = row.integer(4);
  match.mtimeKnown = !row.isNull(5);
  match.mtime = row.integer(5);
  match.isDirectory = row.integer(6) != 0;
}

void LibrarySearch::offer(int64_t id, std::string_view disc, const PackRow& row, const OnMatch& onMatch) {
  if (row.isDirectory) return;
  if (target_ == Target::Name) {
    if (!pattern_.matches(row.name)) return;
  } else {
    joinPath(row.path, row.name, joined_);
    if (!pattern_.matches(joined_)) return;
  }
  match_.id = id;
  match_.disc = disc;
  match_.path = row.path;
  match_.name = row.name;
  match_.sizeKnown = row.sizeKnown;
  match_.size = row.size;
  match_.mtimeKnown = row.mtimeKnown;
  match_.mtime = row.mtime;
  match_.isDirectory = false;
  onMatch(match_);
}

bool LibrarySearch::run(const OnMatch& onMatch) {
  const std::vector<uint32_t> grams = indexGrams();
  usedIndex_ = !grams.empty();
  return usedIndex_ ? searchIndex(grams, onMatch) : scanPacks(onMatch);
}

bool LibrarySearch::scanPacks(const OnMatch& onMatch) {
  Statement packs = db_.prepare("SELECT first_id, rows, disc, pack FROM name_pack ORDER BY first_id");
  NamePackReader reader;
  PackRow row;
  while (packs.step()) {
    const int64_t firstId = packs.integer(0);
    if (!reader.open(packs.blob(3), packs.integer(1))) return false;
    const std::string_view disc = packs.text(2);
    for (uint32_t i = 0; i < reader.rows(); ++i) {
      if (!reader.row(i, row)) return false;
      offer(firstId + i, disc, row, onMatch);
    }
  }
  return packs.lastResult() == SQLITE_DONE;
}

bool LibrarySearch::loadRuns() {
  runs_.clear();
  Statement rows = db_.prepare("SELECT run, first_id, last_id FROM name_run ORDER BY first_id");
  while (rows.step()) runs_.push_back({rows.integer(0), rows.integer(1), rows.integer(2)});
  return rows.lastResult() == SQLITE_DONE;
}

bool LibrarySearch::postings(uint32_t gram, const std::vector<int64_t>* within, std::vector<int64_t>& ids) {
  ids.clear();
  for (const Run& run : runs_) {
    auto from = within ? within->begin() : std::vector<int64_t>::const_iterator();
    if (within) {
      // A run without a candidate in its range need not be read.
      from = std::lower_bound(within->begin(), within->end(), run.firstId);
      if (from == within->end() || *from > run.lastId) continue;
    }
    list_.bind(1, run.run).bind(2, int64_t{gram});
    const bool found = list_.step();
    if (!found && list_.lastResult() != SQLITE_DONE) return false;
    bool sound = true;
    if (found) {
      if (within) {
        runIds_.clear();
        sound = decodePostings(run.firstId, run.lastId, list_.blob(0), runIds_);
        const auto to = std::upper_bound(from, within->end(), run.lastId);
        std::set_intersection(runIds_.begin(), runIds_.end(), from, to, std::back_inserter(ids));
      } else {
        sound = decodePostings(run.firstId, run.lastId, list_.blob(0), ids);
      }
    }
    list_.reset();
    if (!sound) return false;
  }
  return true;
}

bool LibrarySearch::checkCandidates(const std::vector<int64_t>& candidates, const OnMatch& onMatch) {
  PackCursor packs(db_);
  PackRow row;
  for (const int64_t id : candidates) {
    const PackCursor::Result at = packs.moveTo(id);
    if (at == PackCursor::Result::Failed) return false;
    if (at == PackCursor::Result::Missing) continue;
    if (!packs.row(id, row)) return false;
    // Only files are indexed: a directory under a listed id is damage.
    if (row.isDirectory) return false;
    offer(id, packs.disc(), row, onMatch);
  }
  return true;
}

bool LibrarySearch::searchIndex(const std::vector<uint32_t>& grams, const OnMatch& onMatch) {
  if (!loadRuns()) return false;
  list_ = db_.prepare("SELECT ids FROM name_gram WHERE run = ?1 AND gram = ?2");
  // Weigh each trigram by the stored length of its lists (read from the
  // record header, not the lists themselves) and start from the lightest.
  std::vector<std::pair<int64_t, uint32_t>> weighed;
  Statement weigh = db_.prepare("SELECT length(ids) FROM name_gram WHERE run = ?1 AND gram = ?2");
  for (const uint32_t gram : grams) {
    int64_t weight = 0;
    for (const Run& run : runs_) {
      weigh.bind(1, run.run).bind(2, int64_t{gram});
      if (weigh.step()) {
        weight += weigh.integer(0);
      } else if (weigh.lastResult() != SQLITE_DONE) {
        return false;
      }
      weigh.reset();
    }
    weighed.emplace_back(weight, gram);
  }
  std::sort(weighed.begin(), weighed.end());

  std::vector<int64_t> candidates, narrowed;
  if (!postings(weighed.front().second, nullptr, candidates)) return false;
  for (size_t i = 1; i < weighed.size() && candidates.size() > kEnoughCandidates; ++i) {
    if (!postings(weighed[i].second, &candidates, narrowed)) return false;
    candidates.swap(narrowed);
  }
  return checkCandidates(candidates, onMatch);
}

}  // namespace library
