#include "library/LibrarySearch.h"

#include <algorithm>
#include <set>

#include "library/LibrarySchema.h"
#include "library/NameFold.h"
#include "library/NameGrams.h"
#include "library/NameMirror.h"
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
constexpr struct { size_t numerator, denominator; } kLittleNarrowing{7, 8};
// What checking candidates costs, counted in ids of a list decoded: each
// pack that holds one is read (its name list, some thousands of bytes), and
// each name is matched. Packs hold some hundreds of rows.
constexpr double kPackReadCost = 300;
constexpr double kNameCheckCost = 10;
constexpr int64_t kRowsInPack = 256;
// Candidates this many ids apart on average, or closer, are some three or
// more to a pack of long names: reading each pack's whole list then costs
// less than reading their entries one by one (PackCursor). Measured on a
// million long names: whole lists 8 % faster 72 ids apart, entries 20 %
// faster 137 apart.
constexpr int64_t kMostIdsBetweenClose = 96;

// How far ahead of the candidate checked the next names are fetched from
// the mirror: some hundreds of nanoseconds of checking, the time memory
// takes to answer.
constexpr size_t kCandidatesAhead = 12;

double checkCost(size_t candidates, int64_t ids) {
  const double packs = std::min(static_cast<double>(candidates), static_cast<double>(ids / kRowsInPack + 1));
  return packs * kPackReadCost + static_cast<double>(candidates) * kNameCheckCost;
}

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

std::vector<LibrarySearch::PlacedGram> LibrarySearch::placedGrams() const {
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
  std::vector<PlacedGram> grams;
  std::set<uint32_t> seen;
  for (size_t part = 0; part < runs.size(); ++part) {
    if (runs[part].size() < static_cast<size_t>(kMinimumRun)) continue;
    // The index holds folded trigrams; with exact case the check of each
    // candidate does the rest.
    std::string folded;
    foldText(runs[part], folded);
    size_t position = 0;
    forEachGram(folded, [&](Gram gram) {
      if (seen.insert(gram).second) grams.push_back({gram, part, position});
      ++position;
    });
  }
  if (grams.size() > kMostGramsWeighed) {
    std::vector<PlacedGram> spread;
    for (size_t i = 0; i < kMostGramsWeighed; ++i)
      spread.push_back(grams[i * grams.size() / kMostGramsWeighed]);
    grams = spread;
  }
  return grams;
}

std::vector<uint32_t> LibrarySearch::indexGrams() const {
  std::vector<uint32_t> grams;
  for (const PlacedGram& placed : placedGrams()) grams.push_back(placed.gram);
  return grams;
}

void LibrarySearch::orderForIntersecting(std::vector<WeighedGram>& grams) {
  // The lightest first. After it, trigrams that overlap one already taken
  // share its letters and mostly its rows ("arb" after "har"): each next
  // one is the lightest that overlaps none taken, while there is one.
  std::sort(grams.begin(), grams.end(),
            [](const WeighedGram& a, const WeighedGram& b) { return a.weight < b.weight; });
  const auto overlaps = [](const PlacedGram& a, const PlacedGram& b) {
    return a.part == b.part &&
           (a.position > b.position ? a.position - b.position : b.position - a.position) < 3;
  };
  for (WeighedGram& gram : grams) gram.overlapsTaken = true;
  for (size_t taken = 1; taken < grams.size(); ++taken) {
    for (size_t next = taken; next < grams.size(); ++next) {
      bool free = true;
      for (size_t i = 0; i < taken && free; ++i) free = !overlaps(grams[i].placed, grams[next].placed);
      if (free) {
        grams[next].overlapsTaken = false;
        std::rotate(grams.begin() + static_cast<std::ptrdiff_t>(taken),
                    grams.begin() + static_cast<std::ptrdiff_t>(next),
                    grams.begin() + static_cast<std::ptrdiff_t>(next) + 1);
        break;
      }
    }
  }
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
  // A search started again does not deliver twice what it had delivered.
  if (id <= deliveredThrough_) return;
  lastDelivered_ = id;
  onMatch(match_);
}

bool LibrarySearch::consider(PackCursor& packs, int64_t id, bool listed) {
  std::string_view name;
  bool isDirectory = false;
  if (!packs.name(id, name, isDirectory)) return false;
  const Verdict verdict = judge(name, isDirectory, packs.disc(), listed);
  if (verdict != Verdict::RowWanted) return verdict == Verdict::Done;
  if (!packs.row(id, row_)) return false;
  take(id, packs.disc());
  return true;
}

LibrarySearch::Verdict LibrarySearch::judge(std::string_view name, bool isDirectory, std::string_view disc,
                                            bool listed) {
  // Only files are indexed: a directory under a listed id is damage.
  if (isDirectory) return listed ? Verdict::Damaged : Verdict::Done;
  if (target_ == Target::Name && !pattern_.matches(name)) return Verdict::Done;
  if (!wantedDisc(disc)) return Verdict::Done;
  if (target_ == Target::Name && !onMatch_) {
    ++found_;
    return Verdict::Done;
  }
  return Verdict::RowWanted;
}

void LibrarySearch::take(int64_t id, std::string_view disc) {
  if (target_ == Target::PathAndName) {
    joinPath(row_.path, row_.name, joined_);
    if (!pattern_.matches(joined_)) return;
  }
  ++found_;
  if (onMatch_) deliver(id, disc, row_, *onMatch_);
}

bool LibrarySearch::wantedDisc(std::string_view disc) {
  if (!wanted_) return true;
  // A disc's rows lie together: its answer holds for the run of them.
  if (disc != lastDisc_) {
    lastDisc_.assign(disc);
    lastWanted_ = wanted_(disc);
  }
  return lastWanted_;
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
  // The lists, name lists and packs read from one state of the library.
  const ReadTransaction reading(db_);
  const std::vector<PlacedGram> grams = placedGrams();
  usedIndex_ = !grams.empty();
  deliveredThrough_ = INT64_MIN;
  lastDelivered_ = INT64_MIN;
  // The mirror's state is checked in this transaction: it is of the very
  // packs the search reads.
  const std::optional<int64_t> version = mirror_ ? readNamesVersion(db_) : std::nullopt;
  usedMirror_ = version && mirror_->mirrors(*version);
  if (usedMirror_) {
    if (searchOnce(grams)) return true;
    usedMirror_ = false;
    deliveredThrough_ = lastDelivered_;
    found_ = 0;
  }
  return searchOnce(grams);
}

bool LibrarySearch::searchOnce(const std::vector<PlacedGram>& grams) {
  if (usedIndex_) return searchIndex(grams);
  return usedMirror_ ? scanMirror() : scanPacks();
}

bool LibrarySearch::considerMirrored(NameMirrorCursor& names, std::optional<PackCursor>& packs, int64_t id,
                                     bool listed) {
  std::string_view name;
  bool isDirectory = false;
  if (!names.name(id, name, isDirectory)) return false;
  // A directory under a listed id is damage, of the mirror or the library:
  // the search without the mirror tells which.
  const Verdict verdict = judge(name, isDirectory, names.disc(), listed);
  if (verdict != Verdict::RowWanted) return verdict == Verdict::Done;
  // Only the packs of rows that are needed are read, without their names.
  if (!packs) packs.emplace(db_, PackCursor::NameReading::Entries);
  // The library's pack must be the mirror's.
  if (packs->moveTo(id) != PackCursor::Result::Found || packs->firstId() != names.firstId() ||
      packs->endId() != names.endId() || !packs->row(id, name, isDirectory, row_))
    return false;
  take(id, names.disc());
  return true;
}

bool LibrarySearch::scanMirror() {
  NameMirrorCursor names(*mirror_);
  std::optional<PackCursor> packs;
  for (size_t pack = 0; pack < mirror_->packs(); ++pack) {
    if (!names.openPack(pack)) return false;
    for (int64_t id = names.firstId(); id < names.endId(); ++id)
      if (!considerMirrored(names, packs, id, false)) return false;
  }
  return true;
}

bool LibrarySearch::checkMirroredCandidates(const std::vector<int64_t>& candidates) {
  NameMirrorCursor names(*mirror_);
  NameMirrorCursor ahead(*mirror_);
  std::optional<PackCursor> packs;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const int64_t id = candidates[i];
    // A list the cursor ahead finds damaged is found so again when it is read.
    if (i + kCandidatesAhead < candidates.size() &&
        ahead.moveTo(candidates[i + kCandidatesAhead]) == NameMirrorCursor::Result::Found)
      ahead.prefetch(candidates[i + kCandidatesAhead]);
    const NameMirrorCursor::Result at = names.moveTo(id);
    if (at == NameMirrorCursor::Result::Damaged) return false;
    if (at == NameMirrorCursor::Result::Missing) continue;
    if (!considerMirrored(names, packs, id, true)) return false;
  }
  return true;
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
  if (within) ids.reserve(within->size());
  for (const Run& run : runs_) {
    auto from = within ? within->begin() : std::vector<int64_t>::const_iterator();
    if (within) {
      // A run without a candidate in its range need not be read.
      from = std::lower_bound(within->begin(), within->end(), run.firstId);
      if (from == within->end() || *from > run.lastId) continue;
    }
    list_.bind(1, run.run * kGramKeyRun + gram);
    const bool found = list_.step();
    if (!found && list_.lastResult() != SQLITE_DONE) return false;
    bool sound = true;
    if (found) {
      if (within) {
        const auto to = std::upper_bound(from, within->end(), run.lastId);
        sound = intersectPostings(run.firstId, run.lastId, list_.blob(0), &*from,
                                  within->data() + (to - within->begin()), ids);
      } else {
        sound = decodePostings(run.firstId, run.lastId, list_.blob(0), ids);
      }
    }
    list_.reset();
    if (!sound) return false;
  }
  return true;
}

bool LibrarySearch::checkCandidates(const std::vector<int64_t>& candidates, int64_t span) {
  if (usedMirror_) return checkMirroredCandidates(candidates);
  // Candidates that lie close together put several in every pack: each
  // pack's whole name list is read as the packs are stepped over. Sparser
  // ones have only their entries read, a list read whole only where they
  // crowd.
  const bool close = static_cast<int64_t>(candidates.size()) * kMostIdsBetweenClose >= span;
  PackCursor packs(db_, close ? PackCursor::NameReading::WholeLists : PackCursor::NameReading::Entries);
  for (const int64_t id : candidates) {
    const PackCursor::Result at = packs.moveTo(id);
    if (at == PackCursor::Result::Failed) return false;
    if (at == PackCursor::Result::Missing) continue;
    if (!consider(packs, id, true)) return false;
  }
  return true;
}

bool LibrarySearch::searchIndex(const std::vector<PlacedGram>& grams) {
  if (!loadRuns()) return false;
  list_ = db_.prepare("SELECT ids FROM name_gram WHERE key = ?1");
  // Weigh each trigram by the stored length of its list (read from the
  // record header, not the list itself) in the run that spans the most ids,
  // a fair sample of them all, and start from the lightest.
  const Run* widest = nullptr;
  for (const Run& run : runs_)
    if (!widest || run.lastId - run.firstId > widest->lastId - widest->firstId) widest = &run;
  std::vector<WeighedGram> weighed;
  Statement weigh = db_.prepare("SELECT length(ids) FROM name_gram WHERE key = ?1");
  for (const PlacedGram& placed : grams) {
    int64_t weight = 0;
    if (widest) {
      weigh.bind(1, widest->run * kGramKeyRun + placed.gram);
      if (weigh.step()) {
        weight = weigh.integer(0);
      } else if (weigh.lastResult() != SQLITE_DONE) {
        return false;
      }
      weigh.reset();
    }
    weighed.push_back({weight, placed});
  }
  orderForIntersecting(weighed);

  // The weights scaled from the sample to every run, about an id a byte.
  int64_t span = 0;
  for (const Run& run : runs_) span += run.lastId - run.firstId + 1;
  const double scale = widest ? static_cast<double>(span) / (widest->lastId - widest->firstId + 1) : 1.0;

  // Room for the lightest list's ids at once (its bytes are about an id
  // each, a little more), and for as many as the candidates in each
  // intersection: grown as they come, the vectors were copied over and over
  // into new memory.
  std::vector<int64_t> candidates, narrowed;
  candidates.reserve(static_cast<size_t>(static_cast<double>(weighed.front().weight) * scale));
  if (!postings(weighed.front().placed.gram, nullptr, candidates)) return false;
  for (size_t i = 1; i < weighed.size() && candidates.size() > kEnoughCandidates; ++i) {
    // Reading a list costs more than checking every candidate would: no more.
    if (static_cast<double>(weighed[i].weight) * scale > checkCost(candidates.size(), span)) break;
    if (!postings(weighed[i].placed.gram, &candidates, narrowed)) return false;
    const bool narrowedLittle =
        narrowed.size() * kLittleNarrowing.denominator > candidates.size() * kLittleNarrowing.numerator;
    candidates.swap(narrowed);
    // Past the trigrams that overlap none taken come those that do, which
    // mostly hold the same rows: once a list left nearly every candidate,
    // they are not worth reading.
    if (narrowedLittle && i + 1 < weighed.size() && weighed[i + 1].overlapsTaken) break;
  }
  return checkCandidates(candidates, span);
}

}  // namespace library
