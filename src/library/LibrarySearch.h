#pragma once
// LibrarySearch: finds the files of the library whose name (or path and
// name) matches a pattern.
//
// A pattern with at least three literal characters in a row that every
// matching name must hold is answered from the name index: the posting
// lists of its rarest trigrams are intersected (one list per run of the
// index, NameGrams.h) while that narrows the candidates more than it costs,
// and only the rows left are checked against the whole pattern, by their
// names in the name lists (NameList.h); a pack (NamePack.h) is read only for
// a row that matched and is delivered. Any other pattern reads every name
// list. By path and name, only the literal run after the last wildcard is
// certain to lie within the name (a "*" may span "/"), so only it can use
// the index, and every candidate's pack is read for its path.
//
// The packs are the rows as they are: an id that no pack holds (a row
// removed since the list was written) is no answer. A list, name list or
// pack that does not hold together ends the search with false, never with
// other rows.
//
// Given the name lists' mirror (NameMirror.h), a search whose read
// transaction finds the library at the state the mirror was written from
// takes every name from it, in place, rather than through SQLite, which
// copies each list it returns: a count by name then reads nothing of the
// library but the index, and delivering reads only the packs of the rows
// that matched. Anything wrong with the mirror makes the search start
// again through SQLite, delivering only the rows after those it already
// did (rows come in id order): the answer is the same either way.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/NameMirror.h"
#include "library/NamePack.h"
#include "library/NamePattern.h"
#include "library/PackCursor.h"
#include "library/Sqlite.h"

namespace library {

// A row as a search delivers it: the texts are valid during the call that
// delivers it (they point into the library's pages), copied by whoever keeps them.
struct LibraryMatch {
  int64_t id = 0;
  std::string_view disc;  // catalogue name
  std::string_view path;  // "/" or "/DOCS/IMAGES"
  std::string_view name;
  bool sizeKnown = false;
  int64_t size = 0;
  bool mtimeKnown = false;
  int64_t mtime = 0;
  bool isDirectory = false;
};

class LibrarySearch {
 public:
  enum class Target { Name, PathAndName };
  using OnMatch = std::function<void(const LibraryMatch&)>;

  // `mirror`: the library's name mirror (Library::nameMirror), or none.
  LibrarySearch(Database& db, const NamePattern& pattern, Target target,
                const NameMirrorReader* mirror = nullptr)
      : db_(db), pattern_(pattern), target_(target), mirror_(mirror) {}

  // Calls `onMatch` for every matching file (directories are not matched),
  // in row order. False when the library could not be read.
  bool run(const OnMatch& onMatch);
  // Counts the matching files, as run() would deliver them; by name, only
  // the names are read. False when the library could not be read.
  bool count(uint64_t& matches);
  // Restricts run() and count() to the files of the discs (catalogue names)
  // for which `wanted` is true; asked once for each run of one disc's rows.
  void onlyDiscs(std::function<bool(std::string_view)> wanted) {
    wanted_ = std::move(wanted);
    lastDisc_.clear();
  }

  // The trigrams the index can use for the pattern (empty: none).
  std::vector<uint32_t> indexGrams() const;
  // Whether the last run read the name index (true) or every row (false).
  bool usedIndex() const { return usedIndex_; }
  // Whether the last run took its names from the mirror to the end.
  bool usedMirror() const { return usedMirror_; }

  // "/DOCS" and "A.TXT" as "/DOCS/A.TXT"; the root's files as "/A.TXT".
  static std::string joinPath(std::string_view path, std::string_view name);
  // The same written over `out`.
  static void joinPath(std::string_view path, std::string_view name, std::string& out);

  // The columns a row is read with, and the reading of them from a
  // statement that selected them first.
  static constexpr const char* kRowColumns = "id, disc, path, name, size, mtime, is_dir";
  static void readRow(const Statement& row, LibraryMatch& match);

 private:
  // A trigram of the pattern, and where: which literal run, how far into it.
  struct PlacedGram {
    uint32_t gram = 0;
    size_t part = 0;
    size_t position = 0;
  };
  struct WeighedGram {
    int64_t weight = 0;  // its list's bytes in one run
    PlacedGram placed;
    bool overlapsTaken = false;  // with one before it in the order
  };
  struct Run {
    int64_t run = 0;
    int64_t firstId = 0;
    int64_t lastId = 0;
  };

  bool search();
  // The search through the index or every pack, its names from the mirror
  // when usedMirror_.
  bool searchOnce(const std::vector<PlacedGram>& grams);
  // Checks `id` of the pack at hand, counting and delivering it when it is a
  // file that matches; `listed`: a candidate of the index. False on damage.
  bool consider(PackCursor& packs, int64_t id, bool listed);
  // What a row's name and disc decide before the rest of its row is read,
  // wherever the name came from: damage, nothing more to do (not a match,
  // or a match counted), or the row wanted.
  enum class Verdict { Damaged, Done, RowWanted };
  Verdict judge(std::string_view name, bool isDirectory, std::string_view disc, bool listed);
  // A row wanted by judge(): checked by path and name when the target asks
  // it, then counted and delivered.
  void take(int64_t id, std::string_view disc);
  // Whether files of `disc` are searched (onlyDiscs).
  bool wantedDisc(std::string_view disc);
  // The same as consider() with the name from the mirror, the row (when
  // one is needed) from `packs`, made when first needed. False on any
  // damage or failure: the search then starts again without the mirror.
  bool considerMirrored(NameMirrorCursor& names, std::optional<PackCursor>& packs, int64_t id, bool listed);
  bool scanMirror();
  bool checkMirroredCandidates(const std::vector<int64_t>& candidates);
  void deliver(int64_t id, std::string_view disc, const PackRow& row, const OnMatch& onMatch);
  bool scanPacks();
  std::vector<PlacedGram> placedGrams() const;
  static void orderForIntersecting(std::vector<WeighedGram>& grams);
  bool searchIndex(const std::vector<PlacedGram>& grams);
  bool loadRuns();
  // The ids of `gram`'s lists, restricted to those in `within` when given.
  bool postings(uint32_t gram, const std::vector<int64_t>* within, std::vector<int64_t>& ids);
  // Looks the candidates (ascending) up in their packs; `span`: the ids
  // the runs cover.
  bool checkCandidates(const std::vector<int64_t>& candidates, int64_t span);

  Database& db_;
  const NamePattern& pattern_;
  Target target_;
  const NameMirrorReader* mirror_;
  bool usedIndex_ = false;
  bool usedMirror_ = false;
  // Rows up to this id were delivered before the search started again.
  int64_t deliveredThrough_ = INT64_MIN;
  int64_t lastDelivered_ = INT64_MIN;
  std::vector<Run> runs_;
  Statement list_;                    // one run's list of one trigram
  const OnMatch* onMatch_ = nullptr;  // none: only counted
  uint64_t found_ = 0;
  std::function<bool(std::string_view)> wanted_;  // none: every disc
  std::string lastDisc_;                          // the disc wanted_ was last asked of
  bool lastWanted_ = true;
  PackRow row_;
  std::string joined_;  // path and name, for a search by both
  LibraryMatch match_;
};

}  // namespace library
