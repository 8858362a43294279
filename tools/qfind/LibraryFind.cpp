/*
 * Turns library rows into FoundFile match lines for the search command. open reads the two disc
 * sets once. search and count each build a NamePattern and a LibrarySearch limited to the given
 * catalogues, and listDisc reads one disc's rows straight from the database. Every row goes
 * through foundFile, which gives the path backslashes and the date the eight-digit form of
 * catalogue dates.
 */
#include "LibraryFind.h"

#include <algorithm>

#include "ControlTables.h"
#include "library/LibrarySchema.h"
#include "library/LibrarySearch.h"
#include "platform/CalendarTime.h"

namespace {

// A library row as a match line: the full size, the local date of the time.
FoundFile foundFile(const library::LibraryMatch& row) {
  FoundFile file;
  file.fromLibrary = true;
  file.catalogue.assign(row.disc);
  file.pathAndName = LibraryFind::shownPath(row.path, row.name);
  if (row.isDirectory) file.pathAndName += '\\';
  // Directories and rows of unknown size leave the size empty, so their size column stays blank.
  if (row.sizeKnown && !row.isDirectory) file.size = std::to_string(row.size);
  if (row.mtimeKnown) {
    std::string date = isoLocalDate(row.mtime);
    // Dropping the dashes leaves the same eight digits that catalogue records store, so
    // MatchWriter::dateText formats dates from both sources alike.
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    file.date = date;
  }
  return file;
}

}  // namespace

std::string LibraryFind::shownPath(std::string_view path, std::string_view name) {
  std::string shown = library::LibrarySearch::joinPath(path, name);
  for (char& c : shown)
    if (c == '/') c = '\\';
  return shown;
}

bool LibraryFind::open(const std::string& dataDirectory) {
  if (!library_.openForReading(dataFilePath(dataDirectory, library::kLibraryFileName))) return false;
  // discs(true) fills the set completeDiscs() returns and discs(false) the wider set hasDisc()
  // checks; both are read only here, at opening.
  complete_ = library_.discs(true);
  all_ = library_.discs(false);
  return true;
}

namespace {

// The pattern of `options` as the library matches it: by path the library
// separates directories with "/", and "\" is taken for one.
library::NamePattern libraryPattern(const FindOptions& options) {
  std::string text = options.pattern;
  // Only a pattern on paths has its backslashes turned into "/"; a pattern on names alone is
  // passed on unchanged.
  if (options.matchPath)
    for (char& c : text)
      if (c == '\\') c = '/';
  return library::NamePattern(
      text, options.exactCase ? library::NamePattern::Case::Exact : library::NamePattern::Case::Ignore);
}

library::LibrarySearch::Target libraryTarget(const FindOptions& options) {
  return options.matchPath ? library::LibrarySearch::Target::PathAndName
                           : library::LibrarySearch::Target::Name;
}

}  // namespace

bool LibraryFind::search(const FindOptions& options, const std::set<std::string>& discs,
                         const OnFound& onFound) {
  const library::NamePattern pattern = libraryPattern(options);
  library::LibrarySearch search(library_.database(), pattern, libraryTarget(options), library_.nameMirror());
  // The filter gets a string_view, so each disc name is copied into a std::string for the lookup
  // in `discs`.
  search.onlyDiscs([&](std::string_view disc) { return discs.count(std::string(disc)) > 0; });
  return search.run([&](const library::LibraryMatch& row) { onFound(foundFile(row)); });
}

bool LibraryFind::count(const FindOptions& options, const std::set<std::string>& discs, uint64_t& matches) {
  const library::NamePattern pattern = libraryPattern(options);
  library::LibrarySearch search(library_.database(), pattern, libraryTarget(options), library_.nameMirror());
  search.onlyDiscs([&](std::string_view disc) { return discs.count(std::string(disc)) > 0; });
  return search.count(matches);
}

bool LibraryFind::listDisc(const std::string& catalogue, const OnFound& onFound) {
  // kDiscRows supplies the condition with one parameter, which is bound to the catalogue name
  // below.
  const std::string sql = std::string("SELECT ") + library::LibrarySearch::kRowColumns + " FROM file WHERE " +
                          library::kDiscRows + " ORDER BY path, name";
  library::Statement rows = library_.database().prepare(sql.c_str());
  rows.bind(1, catalogue);
  library::LibraryMatch row;
  while (rows.step()) {
    library::LibrarySearch::readRow(rows, row);
    onFound(foundFile(row));
  }
  // A failing step ends the loop just as the last row does; only SQLITE_DONE tells them apart, so
  // rows already passed to onFound can come before a false result.
  return rows.lastResult() == SQLITE_DONE;
}
