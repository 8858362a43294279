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
  if (row.sizeKnown && !row.isDirectory) file.size = std::to_string(row.size);
  if (row.mtimeKnown) {
    std::string date = isoLocalDate(row.mtime);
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
  complete_ = library_.discs(true);
  all_ = library_.discs(false);
  return true;
}

bool LibraryFind::search(const FindOptions& options, const std::set<std::string>& discs,
                         const OnFound& onFound) {
  std::string text = options.pattern;
  // By path the library separates directories with "/"; "\" is taken for one.
  if (options.matchPath)
    for (char& c : text)
      if (c == '\\') c = '/';
  const library::NamePattern pattern(
      text, options.exactCase ? library::NamePattern::Case::Exact : library::NamePattern::Case::Ignore);
  library::LibrarySearch search(
      library_.database(), pattern,
      options.matchPath ? library::LibrarySearch::Target::PathAndName : library::LibrarySearch::Target::Name);
  // A disc's rows lie together: its membership is looked up once per run of rows.
  std::string lastDisc;
  bool lastWanted = false;
  return search.run([&](const library::LibraryMatch& row) {
    if (row.disc != lastDisc) {
      lastDisc.assign(row.disc);
      lastWanted = discs.count(lastDisc) > 0;
    }
    if (lastWanted) onFound(foundFile(row));
  });
}

bool LibraryFind::listDisc(const std::string& catalogue, const OnFound& onFound) {
  const std::string sql = std::string("SELECT ") + library::LibrarySearch::kRowColumns + " FROM file WHERE " +
                          library::kDiscRows + " ORDER BY path, name";
  library::Statement rows = library_.database().prepare(sql.c_str());
  rows.bind(1, catalogue);
  library::LibraryMatch row;
  while (rows.step()) {
    library::LibrarySearch::readRow(rows, row);
    onFound(foundFile(row));
  }
  return rows.lastResult() == SQLITE_DONE;
}
