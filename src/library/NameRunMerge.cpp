#include "library/NameRunMerge.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "library/LibrarySchema.h"
#include "library/NameGrams.h"

namespace library {

namespace {

struct Run {
  int64_t run = 0;
  int64_t firstId = 0;
  int64_t lastId = 0;
  int64_t level = 0;
};

bool loadRuns(Database& db, std::vector<Run>& runs) {
  runs.clear();
  Statement rows = db.prepare("SELECT run, first_id, last_id, level FROM name_run ORDER BY first_id");
  while (rows.step()) runs.push_back({rows.integer(0), rows.integer(1), rows.integer(2), rows.integer(3)});
  return rows.lastResult() == SQLITE_DONE;
}

// The ranges of ids that the name packs still hold between `firstId` and
// `lastId`, ascending: the rows that exist.
bool liveRanges(Database& db, int64_t firstId, int64_t lastId,
                std::vector<std::pair<int64_t, int64_t>>& ranges) {
  ranges.clear();
  Statement packs = db.prepare(
      "SELECT first_id, rows FROM name_pack WHERE first_id <= ?2 AND first_id >= "
      "(SELECT coalesce(max(first_id), ?1) FROM name_pack WHERE first_id <= ?1) ORDER BY first_id");
  packs.bind(1, firstId).bind(2, lastId);
  while (packs.step()) ranges.emplace_back(packs.integer(0), packs.integer(0) + packs.integer(1) - 1);
  return packs.lastResult() == SQLITE_DONE;
}

class LiveIds {
 public:
  explicit LiveIds(const std::vector<std::pair<int64_t, int64_t>>& ranges) : ranges_(ranges) {}
  void restart() { at_ = 0; }
  // Ids are asked in ascending order between restarts.
  bool holds(int64_t id) {
    if (at_ < ranges_.size() && id > ranges_[at_].second) {
      at_ = static_cast<size_t>(std::upper_bound(ranges_.begin() + at_, ranges_.end(), id,
                                                 [](int64_t v, const auto& r) { return v < r.first; }) -
                                ranges_.begin());
      if (at_ > 0) --at_;
    }
    return at_ < ranges_.size() && id >= ranges_[at_].first && id <= ranges_[at_].second;
  }

 private:
  const std::vector<std::pair<int64_t, int64_t>>& ranges_;
  size_t at_ = 0;
};

// Joins `runs` (side by side in id order) into one run of the next level.
bool mergeRuns(Database& db, const std::vector<Run>& runs, int64_t newRun) {
  const int64_t firstId = runs.front().firstId;
  const int64_t lastId = runs.back().lastId;
  std::vector<std::pair<int64_t, int64_t>> ranges;
  if (!liveRanges(db, firstId, lastId, ranges)) return false;
  LiveIds live(ranges);

  // One cursor per run, each in trigram order. Each list is copied out as
  // soon as it is read: the merged lists are written into the same table
  // while the cursors go on.
  struct Cursor {
    Statement rows;
    bool atRow = false;
    int64_t gram = 0;
    std::string list;
    int64_t keyBase = 0;  // the run's first key
    bool next() {
      atRow = rows.step();
      if (atRow) {
        gram = rows.integer(0) - keyBase;
        list.assign(rows.blob(1));
      }
      return atRow || rows.lastResult() == SQLITE_DONE;
    }
  };
  std::vector<Cursor> lists(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    lists[i].keyBase = runs[i].run * kGramKeyRun;
    lists[i].rows = db.prepare("SELECT key, ids FROM name_gram WHERE key BETWEEN ?1 AND ?2 ORDER BY key");
    lists[i].rows.bind(1, lists[i].keyBase).bind(2, lists[i].keyBase + kGramKeyRun - 1);
    if (!lists[i].next()) return false;
  }
  Statement insert = db.prepare("INSERT INTO name_gram(key, ids) VALUES(?1, ?2)");
  PostingWriter postings(firstId);
  for (;;) {
    int64_t gram = -1;
    for (const Cursor& cursor : lists)
      if (cursor.atRow && (gram < 0 || cursor.gram < gram)) gram = cursor.gram;
    if (gram < 0) break;
    postings.clear(firstId);
    live.restart();
    for (size_t i = 0; i < lists.size(); ++i) {
      if (!lists[i].atRow || lists[i].gram != gram) continue;
      PostingReader reader(runs[i].firstId, runs[i].lastId, lists[i].list);
      int64_t id = 0;
      while (reader.next(id))
        if (live.holds(id)) postings.add(id);
      if (reader.damaged() || !lists[i].next()) return false;
    }
    if (postings.empty()) continue;
    if (!insert.bind(1, newRun * kGramKeyRun + gram).bindBlob(2, postings.finish()).run()) return false;
    insert.reset();
  }
  lists.clear();

  Statement dropLists = db.prepare("DELETE FROM name_gram WHERE key BETWEEN ?1 AND ?2");
  Statement dropRun = db.prepare("DELETE FROM name_run WHERE run = ?1");
  for (const Run& run : runs) {
    if (!dropLists.bind(1, run.run * kGramKeyRun).bind(2, run.run * kGramKeyRun + kGramKeyRun - 1).run() ||
        !dropRun.bind(1, run.run).run())
      return false;
    dropLists.reset();
    dropRun.reset();
  }
  Statement add = db.prepare("INSERT INTO name_run(run, first_id, last_id, level) VALUES(?1, ?2, ?3, ?4)");
  return add.bind(1, newRun).bind(2, firstId).bind(3, lastId).bind(4, runs.front().level + 1).run();
}

// The first kRunsMerged runs side by side of the lowest level that has so
// many; empty when no tier is due.
std::vector<Run> dueTier(const std::vector<Run>& runs) {
  size_t bestAt = runs.size();
  int64_t bestLevel = 0;
  for (size_t start = 0; start < runs.size();) {
    size_t end = start;
    while (end < runs.size() && runs[end].level == runs[start].level) ++end;
    if (end - start >= static_cast<size_t>(kRunsMerged) &&
        (bestAt == runs.size() || runs[start].level < bestLevel)) {
      bestAt = start;
      bestLevel = runs[start].level;
    }
    start = end;
  }
  if (bestAt == runs.size()) return {};
  return std::vector<Run>(runs.begin() + static_cast<std::ptrdiff_t>(bestAt),
                          runs.begin() + static_cast<std::ptrdiff_t>(bestAt) + kRunsMerged);
}

}  // namespace

bool mergeDueRuns(Database& db) {
  std::vector<Run> runs;
  for (;;) {
    if (!loadRuns(db, runs)) return false;
    const std::vector<Run> tier = dueTier(runs);
    if (tier.empty()) return true;
    int64_t newRun = 0;
    for (const Run& run : runs) newRun = std::max(newRun, run.run);
    if (!mergeRuns(db, tier, newRun + 1)) return false;
  }
}

bool dropRunsWithin(Database& db, int64_t firstId, int64_t lastId) {
  // Each run's lists by their range of keys, then the runs. One statement
  // after the other, so that a failing one's message is the connection's
  // last (a finished one would replace it).
  std::vector<int64_t> within;
  Statement runs = db.prepare("SELECT run FROM name_run WHERE first_id >= ?1 AND last_id <= ?2");
  runs.bind(1, firstId).bind(2, lastId);
  while (runs.step()) within.push_back(runs.integer(0));
  if (runs.lastResult() != SQLITE_DONE) return false;
  Statement dropLists = db.prepare("DELETE FROM name_gram WHERE key BETWEEN ?1 AND ?2");
  for (const int64_t run : within) {
    if (!dropLists.bind(1, run * kGramKeyRun).bind(2, run * kGramKeyRun + kGramKeyRun - 1).run())
      return false;
    dropLists.reset();
  }
  Statement dropRuns = db.prepare("DELETE FROM name_run WHERE first_id >= ?1 AND last_id <= ?2");
  return dropRuns.bind(1, firstId).bind(2, lastId).run();
}

}  // namespace library
