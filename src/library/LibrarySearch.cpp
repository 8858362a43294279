#include "library/LibrarySearch.h"

#include <algorithm>
#include <set>

#include "library/NameFold.h"
#include "library/NameGrams.h"

namespace library {

namespace {

constexpr int kMinimumRun = 3;
// Intersecting more lists stops paying once few candidates are left: each
// one costs a single row read.
constexpr size_t kEnoughCandidates = 64;
// The most trigrams whose list sizes are weighed. A long literal name has
// dozens; a handful spread over it narrow the answer just as well.
constexpr size_t kMostGramsWeighed = 8;

}  // namespace

std::string LibrarySearch::joinPath(const std::string& path, const std::string& name) {
  if (path.empty() || path == "/") return "/" + name;
  return path + "/" + name;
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
  match.disc.assign(row.text(1));
  match.path.assign(row.text(2));
  match.name.assign(row.text(3));
  match.sizeKnown = !row.isNull(4);
  match.size = row.integer(4);
  match.mtimeKnown = !row.isNull(5);
  match.mtime = row.integer(5);
  match.isDirectory = row.integer(6) != 0;
}

bool LibrarySearch::matches(const LibraryMatch& row) const {
  if (row.isDirectory) return false;
  if (target_ == Target::Name) return pattern_.matches(row.name);
  return pattern_.matches(joinPath(row.path, row.name));
}

bool LibrarySearch::run(const OnMatch& onMatch) {
  const std::vector<uint32_t> grams = indexGrams();
  usedIndex_ = !grams.empty();
  return usedIndex_ ? searchIndex(grams, onMatch) : scanEverything(onMatch);
}

bool LibrarySearch::scanEverything(const OnMatch& onMatch) {
  Statement rows =
      db_.prepare((std::string("SELECT ") + kRowColumns + " FROM file WHERE is_dir = 0").c_str());
  LibraryMatch match;
  while (rows.step()) {
    readRow(rows, match);
    if (matches(match)) onMatch(match);
  }
  return rows.lastResult() == SQLITE_DONE;
}

bool LibrarySearch::postings(uint32_t gram, const std::vector<int64_t>* within, std::vector<int64_t>& ids) {
  ids.clear();
  Statement lists = db_.prepare("SELECT first_id, ids FROM name_gram WHERE gram = ?1 ORDER BY first_id");
  lists.bind(1, int64_t{gram});
  std::vector<int64_t> segment;
  while (lists.step()) {
    const int64_t firstId = lists.integer(0);
    if (within) {
      // A segment spans fewer than kSegmentRows ids from its first: one
      // without a candidate in that span need not be read.
      const auto from = std::lower_bound(within->begin(), within->end(), firstId);
      if (from == within->end() || *from >= firstId + kSegmentRows) continue;
    }
    segment.clear();
    if (!decodePostings(firstId, lists.blob(1), segment)) return false;
    if (!within) {
      ids.insert(ids.end(), segment.begin(), segment.end());
      continue;
    }
    std::set_intersection(segment.begin(), segment.end(), within->begin(), within->end(),
                          std::back_inserter(ids));
  }
  return lists.lastResult() == SQLITE_DONE;
}

bool LibrarySearch::searchIndex(const std::vector<uint32_t>& grams, const OnMatch& onMatch) {
  // Weigh each list by its stored length (read from the record header, not
  // the list itself) and start from the lightest.
  std::vector<std::pair<double, uint32_t>> weighed;
  Statement weigh = db_.prepare("SELECT total(length(ids)) FROM name_gram WHERE gram = ?1");
  for (const uint32_t gram : grams) {
    weigh.bind(1, int64_t{gram});
    if (!weigh.step()) return false;
    weighed.emplace_back(weigh.real(0), gram);
    weigh.reset();
  }
  std::sort(weighed.begin(), weighed.end());

  std::vector<int64_t> candidates, narrowed;
  if (!postings(weighed.front().second, nullptr, candidates)) return false;
  for (size_t i = 1; i < weighed.size() && candidates.size() > kEnoughCandidates; ++i) {
    if (!postings(weighed[i].second, &candidates, narrowed)) return false;
    candidates.swap(narrowed);
  }

  Statement row = db_.prepare((std::string("SELECT ") + kRowColumns + " FROM file WHERE id = ?1").c_str());
  LibraryMatch match;
  for (const int64_t id : candidates) {
    row.bind(1, id);
    if (row.step()) {
      readRow(row, match);
      if (matches(match)) onMatch(match);
    } else if (row.lastResult() != SQLITE_DONE) {
      return false;
    }
    row.reset();
  }
  return true;
}

}  // namespace library
