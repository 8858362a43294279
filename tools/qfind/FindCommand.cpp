#include "FindCommand.h"

#include <map>
#include <set>

#include "CatalogueSearch.h"
#include "ControlTables.h"
#include "library/Library.h"
#include "library/LibrarySchema.h"
#include "platform/Cp437.h"
#include "platform/File.h"

namespace {

constexpr const char* kControlDirectory = "CTL";
constexpr const char* kCatalogueDirectory = "DISKINFO";

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// The index of a catalogue: its name with the extension replaced by ".CDX".
std::string indexNameOf(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".CDX";
}

// The pattern in code page 437, as the catalogues hold names. By path, "/"
// stands for the "\" of stored paths.
std::string storedFormOf(const FindOptions& options) {
  std::string pattern = fileNameToCp437(options.pattern);
  if (options.matchPath)
    for (char& c : pattern)
      if (c == '/') c = '\\';
  return pattern;
}

class FindRun {
 public:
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
    if (!checkDirectory(kControlDirectory, "the control directory CTL is missing")) return kFindError;
    if (!checkDirectory(kCatalogueDirectory, "the catalogue directory DISKINFO is missing"))
      return kFindError;
    if (!readControlTables(options_.dataDirectory, tables, problem)) return stop(problem);
    readLabels();
    writer_.begin();
    for (const std::string& name : tables.catalogues) searchCatalogue(name, tables);
    writer_.finish(matches_, discs_);
    out_.flush();
    if (!out_) return stop("the matches cannot be written");
    // As grep does: a search that could not look everywhere says so in its
    // status, even when it found something where it could look.
    if (skipped_) return kFindError;
    return matches_ > 0 ? kFindMatched : kFindNoMatch;
  }

 private:
  bool checkDirectory(const char* name, const char* problem) {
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

  void skip(const std::string& programName, const std::string& problem) {
    err_ << "quenfind: " << MatchWriter::terminalText(programName, charset_) << ": " << problem
         << "; skipped\n";
    skipped_ = true;
  }

  // The discs' volume labels, kept by the library when there is one; a
  // search without them is still whole.
  void readLabels() {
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
    if (!search_.search(name, dataFilePath(options_.dataDirectory, programName),
                        dataFilePath(options_.dataDirectory, indexNameOf(programName)), found)) {
      skip(programName, search_.problem());
      return;
    }
    if (found.empty()) return;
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
    matches_ += static_cast<long>(found.size());
    ++discs_;
  }

  const FindOptions& options_;
  std::ostream& err_;
  MatchWriter::Charset charset_;
  MatchWriter writer_;
  std::ostream& out_;
  FindPattern pattern_;
  CatalogueSearch search_;
  std::map<std::string, std::string> labels_;  // by catalogue name, code page 437
  long matches_ = 0;
  long discs_ = 0;
  bool skipped_ = false;
};

}  // namespace

int runFind(const FindOptions& options, std::ostream& out, std::ostream& err, MatchWriter::Charset charset) {
  return FindRun(options, out, err, charset).run();
}
