#pragma once
// LibrarySearch: finds the files of the library whose name (or path and
// name) matches a pattern.
//
// A pattern with at least three literal characters in a row that every
// matching name must hold is answered from the name index: the posting
// lists of its rarest trigrams are intersected, and only the rows left are
// read and checked against the whole pattern. Any other pattern reads every
// file row. By path and name, only the literal run after the last wildcard
// is certain to lie within the name (a "*" may span "/"), so only it can use
// the index.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/NamePattern.h"
#include "library/Sqlite.h"

namespace library {

struct LibraryMatch {
  int64_t id = 0;
  std::string disc;  // catalogue name
  std::string path;  // "/" or "/DOCS/IMAGES"
  std::string name;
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

  LibrarySearch(Database& db, const NamePattern& pattern, Target target)
      : db_(db), pattern_(pattern), target_(target) {}

  // Calls `onMatch` for every matching file (directories are not matched),
  // in row order. False when the library could not be read.
  bool run(const OnMatch& onMatch);

  // The trigrams the index can use for the pattern (empty: none).
  std::vector<uint32_t> indexGrams() const;
  // Whether the last run read the name index (true) or every row (false).
  bool usedIndex() const { return usedIndex_; }

  // "/DOCS" and "A.TXT" as "/DOCS/A.TXT"; the root's files as "/A.TXT".
  static std::string joinPath(const std::string& path, const std::string& name);

  // The columns a row is read with, and the reading of them from a
  // statement that selected them first.
  static constexpr const char* kRowColumns = "id, disc, path, name, size, mtime, is_dir";
  static void readRow(const Statement& row, LibraryMatch& match);

 private:
  bool matches(const LibraryMatch& row) const;
  bool scanEverything(const OnMatch& onMatch);
  bool searchIndex(const std::vector<uint32_t>& grams, const OnMatch& onMatch);
  // The ids of `gram`'s lists, restricted to those in `within` when given.
  bool postings(uint32_t gram, const std::vector<int64_t>* within, std::vector<int64_t>& ids);

  Database& db_;
  const NamePattern& pattern_;
  Target target_;
  bool usedIndex_ = false;
};

}  // namespace library
