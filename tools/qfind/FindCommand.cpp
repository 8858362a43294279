/*
 * Runs one search command over a data directory. FindRun checks that the data directory and its
 * control and catalogue directories exist, reads the control tables and the labels, and opens the
 * library. It then either lists one disc or searches. Discs the library holds in full are searched
 * there in one pass; every other listed catalogue is searched through CatalogueSearch, and its
 * matches get a label and last-seen place and are written at once. matches_ and discs_ feed the
 * closing summary or the count, and skipped_ makes the status kFindError even when matches were
 * found.
 */
#include "FindCommand.h"

#include <map>
#include <set>

#include "CatalogueSearch.h"
#include "ControlTables.h"
#include "LibraryFind.h"
#include "catalog/layout/TableLayouts.h"
#include "core/FileNames.h"
#include "library/Library.h"
#include "library/LibrarySchema.h"
#include "platform/Cp437.h"
#include "platform/File.h"

namespace {

using catalog::kCatalogueDirectory;
using catalog::kControlDirectory;

// Rejects the empty name, "." and "..", and any name with a separator or drive colon, so a name
// from the tables cannot point outside the catalogue directory.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The index of a catalogue: its name with the extension replaced by ".CDX".
std::string indexNameOf(const std::string& name) { return core::replaceExtension(name, ".CDX"); }

// The pattern in code page 437, as the catalogues hold names. By path, "/"
// stands for the "\" of stored paths.
std::string storedFormOf(const FindOptions& options) {
  // The slash swap happens after the conversion, so by path a typed "/" and "\" both match the
  // stored "\".
  std::string pattern = fileNameToCp437(options.pattern);
  if (options.matchPath)
    for (char& c : pattern)
      if (c == '/') c = '\\';
  return pattern;
}

class FindRun {
 public:
  // Order of construction follows declaration: pattern_ is built before search_, which keeps a
  // reference to it. writer_ receives the argument `out`, not the member out_, which is declared
  // after it.
  FindRun(const FindOptions& options, std::ostream& out, std::ostream& err, MatchWriter::Charset charset)
      : options_(options),
        err_(err),
        charset_(charset),
        writer_(out, options.csv ? MatchWriter::Form::Csv : MatchWriter::Form::Readable, charset),
        out_(out),
        pattern_(storedFormOf(options),
                 options.exactCase ? FindPattern::Case::Exact : FindPattern::Case::Ignore),
        search_(pattern_,
                options.matchPath ? CatalogueSearch::Target::PathAndName : CatalogueSearch::Target::Name) {}

  int run() {
    ControlTables tables;
    std::string problem;
    // Both directories are checked before any table is opened, so a missing directory gets its own
    // message rather than a missing-table one.
    if (!checkDirectory(kControlDirectory, "the control directory CTL is missing")) return kFindError;
    if (!checkDirectory(kCatalogueDirectory, "the catalogue directory DISKINFO is missing"))
      return kFindError;
    if (!readControlTables(options_.dataDirectory, tables, problem)) return stop(problem);
    readLabels();
    library_.open(options_.dataDirectory);
    if (!options_.disc.empty()) return listDisc(tables);
    // In count mode the writer is neither begun nor finished; only the number is printed below.
    if (!options_.count) writer_.begin();
    // The discs the library holds in full are searched there, all at once;
    // every other listed disc in its catalogue, so that none is missed.
    std::set<std::string> inLibrary;
    for (const std::string& name : tables.catalogues)
      if (library_.completeDiscs().count(name)) inLibrary.insert(name);
    // The library pass runs first, so its matches come before those of any catalogue whatever the
    // table order. A library failure stops the whole run instead of skipping.
    if (!inLibrary.empty() && !searchLibrary(inLibrary, tables))
      return stop("the library LIBRARY.DB cannot be read");
    for (const std::string& name : tables.catalogues)
      if (!inLibrary.count(name)) searchCatalogue(name, tables);
    if (options_.count)
      out_ << matches_ << '\n';
    else
      writer_.finish(matches_, discs_);
    out_.flush();
    // Checking the stream after the flush also catches any write that failed earlier.
    if (!out_) return stop("the matches cannot be written");
    // As grep does: a search that could not look everywhere says so in its
    // status, even when it found something where it could look.
    if (skipped_) return kFindError;
    return matches_ > 0 ? kFindMatched : kFindNoMatch;
  }

 private:
  bool checkDirectory(const char* name, const char* problem) {
    // Every call checks the data directory again; the first call reports it missing and returns
    // false, so run never reaches the second call.
    if (!options_.dataDirectory.empty() && !pathExists(options_.dataDirectory)) {
      stop("the data directory " + options_.dataDirectory + " does not exist");
      return false;
    }
    if (pathExists(dataFilePath(options_.dataDirectory, name))) return true;
    stop(problem);
    return false;
  }

  int stop(const std::string& problem) {
    err_ << "quenfind: " << problem << '\n';
    return kFindError;
  }

  // Records the skip in skipped_, so that run ends with kFindError after writing everything it did
  // find.
  void skip(const std::string& programName, const std::string& problem) {
    err_ << "quenfind: " << MatchWriter::terminalText(programName, charset_) << ": " << problem
         << "; skipped\n";
    skipped_ = true;
  }

  // Where the disc of `file` was last seen, and its label.
  void placeOf(FoundFile& file, const ControlTables& tables) const {
    // The label and the position are looked up separately; a catalogue with no changer record
    // keeps the drive and disc the match came with.
    const auto label = labels_.find(file.catalogue);
    if (label != labels_.end()) file.label = label->second;
    const auto seen = tables.lastSeen.find(file.catalogue);
    if (seen == tables.lastSeen.end()) return;
    file.drive = seen->second.drive;
    file.disc = seen->second.disc;
  }

  bool searchLibrary(const std::set<std::string>& discs, const ControlTables& tables) {
    // In count mode the library returns only a number, and discs_ is left untouched because
    // nothing is printed per disc.
    if (options_.count) {
      uint64_t found = 0;
      if (!library_.count(options_, discs, found)) return false;
      matches_ += static_cast<long>(found);
      return true;
    }
    std::string lastDisc;
    return library_.search(options_, discs, [&](const FoundFile& found) {
      FoundFile file = found;
      placeOf(file, tables);
      writer_.write(file);
      ++matches_;
      // A disc's rows lie together, so its matches come one after another.
      if (file.catalogue != lastDisc) ++discs_;
      lastDisc = file.catalogue;
    });
  }

  // --disc: every directory and file of one disc, from the library when it
  // has the disc, else from its catalogue.
  int listDisc(const ControlTables& tables) {
    std::string name = options_.disc;
    // Subtracting 32 turns ASCII a to z into A to Z, the same as 'A' - 'a'.
    for (char& c : name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!isPlainFileName(name)) return stop(options_.disc + ": not a catalogue name");
    auto write = [&](const FoundFile& found) {
      FoundFile file = found;
      placeOf(file, tables);
      writer_.write(file);
      ++matches_;
    };
    const std::string programName = std::string(kCatalogueDirectory) + "\\" + name;
    const bool inCatalogue = pathExists(dataFilePath(options_.dataDirectory, programName));
    if (!library_.hasDisc(name) && !inCatalogue)
      return stop(options_.disc + ": no such disc in the library or in DISKINFO");
    writer_.begin();
    // The library is preferred whenever it has the disc, even if a catalogue file also exists.
    if (library_.hasDisc(name)) {
      if (!library_.listDisc(name, write)) return stop("the library LIBRARY.DB cannot be read");
    } else {
      // "*" by path and name matches every record, so the catalogue search returns the whole disc
      // in record order.
      const FindPattern everything("*", FindPattern::Case::Ignore);
      CatalogueSearch catalogue(everything, CatalogueSearch::Target::PathAndName);
      std::vector<FoundFile> found;
      if (!catalogue.search(name, dataFilePath(options_.dataDirectory, programName),
                            dataFilePath(options_.dataDirectory, indexNameOf(programName)), found))
        return stop(MatchWriter::terminalText(programName, charset_) + ": " + catalogue.problem());
      for (const FoundFile& file : found) write(file);
    }
    // A listing covers one disc, so discs_ is 1 when anything was listed and 0 otherwise.
    discs_ = matches_ > 0 ? 1 : 0;
    writer_.finish(matches_, discs_);
    out_.flush();
    if (!out_) return stop("the listing cannot be written");
    return matches_ > 0 ? kFindMatched : kFindNoMatch;
  }

  // The discs' volume labels, kept by the library when there is one; a
  // search without them is still whole.
  void readLabels() {
    // A separate Library is opened only for reading labels; if it cannot be opened, labels_ stays
    // empty and the search goes on.
    library::Library library;
    if (!library.openForReading(dataFilePath(options_.dataDirectory, library::kLibraryFileName))) return;
    for (const auto& [catalogue, label] : library.labels())
      labels_.emplace(catalogue, fileNameToCp437(label));
  }

  void searchCatalogue(const std::string& name, const ControlTables& tables) {
    const std::string programName = std::string(kCatalogueDirectory) + "\\" + name;
    if (!isPlainFileName(name)) {
      skip(programName, "not a catalogue name");
      return;
    }
    std::vector<FoundFile> found;
    // The same CatalogueSearch, and with it the same pattern, is reused for every catalogue; on
    // failure search() leaves `found` untouched.
    if (!search_.search(name, dataFilePath(options_.dataDirectory, programName),
                        dataFilePath(options_.dataDirectory, indexNameOf(programName)), found)) {
      skip(programName, search_.problem());
      return;
    }
    // A catalogue with no match is neither written nor counted as a disc.
    if (found.empty()) return;
    matches_ += static_cast<long>(found.size());
    ++discs_;
    if (options_.count) return;
    // The label and position are looked up once per catalogue rather than once per file, as
    // placeOf would.
    const auto seen = tables.lastSeen.find(name);
    const auto label = labels_.find(name);
    for (FoundFile& file : found) {
      if (label != labels_.end()) file.label = label->second;
      if (seen != tables.lastSeen.end()) {
        file.drive = seen->second.drive;
        file.disc = seen->second.disc;
      }
      writer_.write(file);
    }
  }

  const FindOptions& options_;
  std::ostream& err_;
  MatchWriter::Charset charset_;
  MatchWriter writer_;
  std::ostream& out_;
  FindPattern pattern_;
  CatalogueSearch search_;
  LibraryFind library_;
  std::map<std::string, std::string> labels_;  // by catalogue name, code page 437
  long matches_ = 0;
  long discs_ = 0;
  bool skipped_ = false;
};

}  // namespace

// The FindRun is a temporary that holds references to `options`, `out` and `err`; they outlive it
// because it ends within this call.
int runFind(const FindOptions& options, std::ostream& out, std::ostream& err, MatchWriter::Charset charset) {
  return FindRun(options, out, err, charset).run();
}
