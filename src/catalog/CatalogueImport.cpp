/*
 * Copies into the library the registered catalogues that it lacks. importMissing gathers the
 * registered names once each, skips those the library already has or whose file is absent, and
 * hands the rest to importCatalogue. importCatalogue reads every undeleted record, turns its code
 * page 437 text into UTF-8 and its backslash path into a slash path, adds one directory row per
 * folder met, and commits the disc through a DiscRecorder.
 */
#include "catalog/CatalogueImport.h"

#include "catalog/CatalogNames.h"
#include "core/DecimalField.h"
#include "library/DiscRecorder.h"
#include "platform/CalendarTime.h"
#include "platform/Cp437.h"
#include "tables/DataFile.h"

namespace catalog {

namespace {

// The registered catalogues, in registration order, each once.
std::vector<RWCString> registeredCatalogues() {
  std::vector<RWCString> names;
  // Names are compared by their bytes, so a name registered twice is imported once.
  std::set<std::string> seen;
  DataFile discs(kDiscTable);
  // A disc table that cannot be opened gives no names rather than an error.
  if (discs.open() != 0) return names;
  DataField catalogue;
  if (catalogue.init(discs, kCatalogueNameField) == 0) {
    for (; !discs.eof(); discs.skip(1)) {
      if (discs.deleted()) continue;
      RWCString name;
      catalogue.getText(name);
      // Names that could leave DISKINFO (a separator, a drive colon, "." or "..") are dropped
      // before being used as a path.
      if (isPlainFileName(name) && seen.insert(name.data()).second) names.push_back(name);
    }
  }
  discs.close();
  return names;
}

// A size is digits alone: empty, asterisks (too large for the field), a sign
// or a number beyond 64 bits leave it unknown.
bool parseSize(const RWCString& text, uint64_t& size) {
  const core::DecimalField number =
      core::readDecimalField(text.view(), UINT64_MAX, core::DecimalBlanks::Around);
  if (!number.isNumber()) return false;
  size = number.value;
  return true;
}

// A date is eight digits, YYYYMMDD.
bool parseDate(const RWCString& text, int64_t& seconds) {
  if (text.length() != 8) return false;
  const core::DecimalField number =
      core::readDecimalField(text.view(), 99999999, core::DecimalBlanks::Refused);
  if (!number.isNumber()) return false;
  const auto date = static_cast<int>(number.value);
  // YYYYMMDD splits by /10000, /100 % 100 and % 100 into year, month and day; localMidnight's
  // result decides whether the date is known.
  return localMidnight(date / 10000, date / 100 % 100, date % 100, seconds);
}

// Gives each directory on `path` a row the first time it is met.
void addDirectories(const std::string& path, std::set<std::string>& known, library::DiscRecorder& recorder) {
  size_t slash = 0;
  // For "/DOCS/IMG": slash 0 gives "/DOCS" under "/", then slash 5 gives "/DOCS/IMG" under
  // "/DOCS"; a bare "/" adds nothing.
  while (slash != std::string::npos && slash + 1 < path.size()) {
    const size_t next = path.find('/', slash + 1);
    const std::string directory = path.substr(0, next);
    if (known.insert(directory).second) {
      library::LibraryEntry row;
      const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
      const std::string name = directory.substr(slash + 1);
      row.path = parent;
      row.name = name;
      row.sizeKnown = false;
      row.mtimeKnown = false;
      row.isDirectory = true;
      recorder.add(row);
    }
    slash = next;
  }
}

}  // namespace

std::string cp437ToUtf8(const RWCString& text) {
  std::string utf8;
  utf8.reserve(text.length());
  for (size_t i = 0; i < text.length(); ++i) appendUtf8(utf8, cp437ToUnicode(static_cast<uint8_t>(text[i])));
  return utf8;
}

std::string libraryPathOf(const RWCString& storedPath) {
  std::string path = cp437ToUtf8(storedPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // An empty path, or one cut so that it lost its leading slash, still gets one, so every row path
  // starts at the root.
  if (path.empty() || path[0] != '/') path.insert(path.begin(), '/');
  return path;
}

int CatalogueImport::importMissing() {
  // Disc names already in the library are skipped below, so a repeated run does not import a
  // catalogue twice.
  const std::set<std::string> present = library_.discs(false);
  int imported = 0;
  for (const RWCString& name : registeredCatalogues()) {
    if (present.count(name.data()) || !fileExists(cataloguePath(name).data())) continue;
    if (importCatalogue(name)) ++imported;
  }
  return imported;
}

bool CatalogueImport::importCatalogue(const RWCString& name) {
  DataFile table(cataloguePath(name).data());
  if (table.open() != 0) return false;
  DataField fileName, path, size, date;
  if (fileName.init(table, kFileNameField) != 0 || path.init(table, kPathField) != 0 ||
      size.init(table, kSizeField) != 0 || date.init(table, kDateField) != 0) {
    table.close();
    return false;
  }
  library::DiscRecorder recorder(library_);
  // When begin fails, no row is added and the table is closed before returning false.
  if (!recorder.begin(name.data())) {
    table.close();
    return false;
  }
  std::set<std::string> directories;
  RWCString text;
  for (; !table.eof(); table.skip(1)) {
    if (table.deleted()) continue;
    path.getText(text);
    const std::string rowPath = libraryPathOf(text);
    // Directory rows are added before the file row whose path names them.
    addDirectories(rowPath, directories, recorder);
    fileName.getText(text);
    const std::string rowName = cp437ToUtf8(text);
    library::LibraryEntry row;
    row.path = rowPath;
    row.name = rowName;
    size.getText(text);
    // A size that is not plain digits leaves sizeKnown false instead of storing a guessed value.
    row.sizeKnown = parseSize(text, row.size);
    date.getText(text);
    row.mtimeKnown = parseDate(text, row.mtime);
    recorder.add(row);
  }
  table.close();
  // The catalogue is closed before committing, so no table stays open; the commit's result is the
  // import's result.
  return recorder.commit(library::DiscPlace{}, false);
}

}  // namespace catalog
