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
// dozens; some spread over it narrow the answer just as well. Weighing costs
// a look-up each, and it finds the rare ones: those that span two words
// ("g r" of "wedding rehearsal") narrow far more than those within a word.
constexpr size_t kMostGramsWeighed = 24;
// An intersection that keeps more than this share of the candidates ends the
// intersecting.
constexpr struct {
  size_t numerator, denominator;
} kLittleNarrowing{7, 8};
// Checking a candidate's name costs about as much as decoding this many ids
// of a list.
constexpr double kCheckCost = 8;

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

void LibrarySearch::deliver(int64_t id, std::string_view disc, const PackRow& row, const OnMatch& onMatch) {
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

bool LibrarySearch::consider(PackCursor& packs, int64_t id, bool listed) {
  std::string_view name;
  bool isDirectory = false;
  if (!packs.name(id, name, isDirectory)) return false;
  // Only files are indexed: a directory under a listed id is damage.
  if (isDirectory) return !listed;
  if (target_ == Target::Name && !pattern_.matches(name)) return true;
  if (target_ == Target::Name && !onMatch_) {
    ++found_;
    return true;
  }
  if (!packs.row(id, row_)) return false;
  if (target_ == Target::PathAndName) {
    joinPath(row_.path, row_.name, joined_);
    if (!pattern_.matches(joined_)) return true;
  }
  ++found_;
  if (onMatch_) deliver(id, packs.disc(), row_, *onMatch_);
  return true;
}

bool LibrarySearch::run(const OnMatch& onMatch) {
  onMatch_ = &onMatch;
  found_ = 0;
  return search();
}

bool LibrarySearch::count(uint64_t& matches) {
  onMatch_ = nullptr;
  found_ = 0;
  const bool read = search();
  matches = found_;
  return read;
}

bool LibrarySearch::search() {
  const std::vector<uint32_t> grams = indexGrams();
  usedIndex_ = !grams.empty();
  return usedIndex_ ? searchIndex(grams) : scanPacks();
}

bool LibrarySearch::scanPacks() {
  PackCursor packs(db_);
  PackCursor::Result at = packs.first();
  for (; at == PackCursor::Result::Found; at = packs.next())
    for (int64_t id = packs.firstId(); id < packs.endId(); ++id)
      if (!consider(packs, id, false)) return false;
  return at == PackCursor::Result::Missing;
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

bool LibrarySearch::checkCandidates(const std::vector<int64_t>& candidates) {
  PackCursor packs(db_);
  for (const int64_t id : candidates) {
    const PackCursor::Result at = packs.moveTo(id);
    if (at == PackCursor::Result::Failed) return false;
    if (at == PackCursor::Result::Missing) continue;
    if (!consider(packs, id, true)) return false;
  }
  return true;
}

bool LibrarySearch::searchIndex(const std::vector<uint32_t>& grams) {
  if (!loadRuns()) return false;
  list_ = db_.prepare("SELECT ids FROM name_gram WHERE run = ?1 AND gram = ?2");
  // Weigh each trigram by the stored length of its list (read from the
  // record header, not the list itself) in the run that spans the most ids,
  // a fair sample of them all, and start from the lightest.
  const Run* widest = nullptr;
  for (const Run& run : runs_)
    if (!widest || run.lastId - run.firstId > widest->lastId - widest->firstId) widest = &run;
  std::vector<std::pair<int64_t, uint32_t>> weighed;
  Statement weigh = db_.prepare("SELECT length(ids) FROM name_gram WHERE run = ?1 AND gram = ?2");
  for (const uint32_t gram : grams) {
    int64_t weight = 0;
    if (widest) {
      weigh.bind(1, widest->run).bind(2, int64_t{gram});
      if (weigh.step()) {
        weight = weigh.integer(0);
      } else if (weigh.lastResult() != SQLITE_DONE) {
        return false;
      }
      weigh.reset();
    }
    weighed.emplace_back(weight, gram);
  }
  std::sort(weighed.begin(), weighed.end());

  // The weights scaled from the sample to every run, about an id a byte.
  int64_t span = 0;
  for (const Run& run : runs_) span += run.lastId - run.firstId + 1;
  const double scale = widest ? static_cast<double>(span) / (widest->lastId - widest->firstId + 1) : 1.0;

  std::vector<int64_t> candidates, narrowed;
  if (!postings(weighed.front().second, nullptr, candidates)) return false;
  for (size_t i = 1; i < weighed.size() && candidates.size() > kEnoughCandidates; ++i) {
    if (!postings(weighed[i].second, &candidates, narrowed)) return false;
    // A list that left nearly every candidate was of the same words as the
    // lists before, and so would the heavier ones after it mostly be: once
    // the next list is not much longer than the candidates are many, reading
    // it costs more than checking the names it might remove.
    const bool narrowedLittle = narrowed.size() * kLittleNarrowing.denominator >
                                candidates.size() * kLittleNarrowing.numerator;
    candidates.swap(narrowed);
    if (narrowedLittle && i + 1 < weighed.size() &&
        static_cast<double>(weighed[i + 1].first) * scale < static_cast<double>(candidates.size()) * kCheckCost)
      break;
  }
  return checkCandidates(candidates);
}

}  // namespace library
