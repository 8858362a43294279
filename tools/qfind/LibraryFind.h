#pragma once
// LibraryFind: the search command's side of the library LIBRARY.DB of a
// data directory. The library is opened read-only; a data directory without
// a usable library is searched through its catalogues alone.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "FindOptions.h"
#include "MatchWriter.h"
#include "library/Library.h"

class LibraryFind {
 public:
  using OnFound = std::function<void(const FoundFile&)>;

  // Opens the library of `dataDirectory` ("" for the current one); false
  // when there is none that can be read.
  bool open(const std::string& dataDirectory);
  bool isOpen() const { return library_.isOpen(); }

  // The discs whose names and sizes the library holds in full; only these
  // are searched here.
  const std::set<std::string>& completeDiscs() const { return complete_; }
  // Whether the library has rows for `catalogue`, full or imported.
  bool hasDisc(const std::string& catalogue) const { return all_.count(catalogue) > 0; }

  // Searches the files of the discs in `discs` (catalogue names) for
  // `options`' pattern; each match goes to `onFound`, drive and disc unset.
  // False when the library could not be read.
  bool search(const FindOptions& options, const std::set<std::string>& discs, const OnFound& onFound);
  // The number of files of `discs` that match, without reading their rows
  // when the pattern is on names. False when the library could not be read.
  bool count(const FindOptions& options, const std::set<std::string>& discs, uint64_t& matches);

  // Every directory (path and name ending in "\") and file of `catalogue`,
  // ordered by path and name. False when it could not be read.
  bool listDisc(const std::string& catalogue, const OnFound& onFound);

  // The library's "/" path and name as the program shows paths: "\DOCS\A.TXT".
  static std::string shownPath(std::string_view path, std::string_view name);

 private:
  library::Library library_;
  std::set<std::string> complete_;
  std::set<std::string> all_;
};
