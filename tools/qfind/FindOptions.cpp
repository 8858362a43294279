/*
 * Parses the search command's arguments in one pass and then checks how the options combine.
 * OptionReader walks the list with a member index, so an option may take the next argument as its
 * value. Parsing stops at the first error. finish() then applies the rules on help, version,
 * --count, --disc and the pattern count. Every non-option argument is counted, but only the first
 * is kept as the pattern.
 */
#include "FindOptions.h"

namespace {

const char kUsage[] =
    "Usage: quenfind [OPTION]... PATTERN\n"
    "  or:  quenfind [OPTION]... --disc CATALOGUE\n"
    "Find files on every catalogued disc of a Quennet data directory (the directory\n"
    "that holds CTL and DISKINFO). PATTERN is a file name or a wildcard pattern:\n"
    "\"?\" stands for one character, \"*\" for any run (\"README.TXT\", \"*.DOC\",\n"
    "\"DATA00??.DAT\", \"*holiday*\"); quote it so that the shell leaves it alone.\n"
    "Discs in the library LIBRARY.DB are searched by their full names, paths and\n"
    "sizes. Any other disc is searched in its catalogue, which keeps the first 12\n"
    "characters of a name: there a longer pattern finds the names that were cut\n"
    "from a name it matches (\"VERYLONGNAME.TXT\" finds \"VERYLONGNAME\").\n"
    "\n"
    "  -c, --case      match the case of letters exactly (default: ignore case)\n"
    "  -p, --path      match PATTERN against the path and name (\\DOCS\\README.TXT;\n"
    "                  \"/\" and \"\\\" both separate directories)\n"
    "      --csv       write CSV (RFC 4180, UTF-8): catalogue,drive,disc,file,size,date\n"
    "      --count     write only the number of matching files\n"
    "      --disc CATALOGUE  list every directory and file of one disc (CD000041.DBF)\n"
    "  -d, --dir DIR   search the data directory DIR instead of the current one\n"
    "  -h, --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Each match shows the catalogue, the drive (and changer disc) where the disc was\n"
    "last seen (\"-\" when no changer position names it), the size, the date and the\n"
    "path and name. Exit status: 0 when a file matched, 1 when none did, 2 when an\n"
    "error stopped the search or a catalogue had to be skipped (the matches found\n"
    "in the other catalogues are still shown).\n";

class OptionReader {
 public:
  explicit OptionReader(const std::vector<std::string>& args) : args_(args) {}

  FindOptionsResult read() {
    bool optionsEnded = false;
    // index_ is a member so that nextValue can advance it, making the loop skip the argument taken
    // as a value.
    for (index_ = 0; index_ < args_.size() && result_.error.empty(); ++index_) {
      const std::string& arg = args_[index_];
      // An argument shorter than two characters is never an option: "-" and "" are taken as
      // patterns.
      if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
        takePattern(arg);
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg.compare(0, 2, "--") == 0) {
        readLong(arg);
      } else {
        readShortCluster(arg);
      }
    }
    finish();
    return result_;
  }

 private:
  void takePattern(const std::string& arg) {
    // Extra patterns are counted but not stored, so finish() can reject them.
    if (patterns_++ == 0) result_.options.pattern = arg;
  }

  void readLong(const std::string& arg) {
    FindOptions& o = result_.options;
    if (arg == "--case")
      o.exactCase = true;
    else if (arg == "--path")
      o.matchPath = true;
    else if (arg == "--csv")
      o.csv = true;
    else if (arg == "--count")
      o.count = true;
    else if (arg == "--help")
      o.help = true;
    else if (arg == "--version")
      o.version = true;
    else if (arg == "--dir")
      takeDirectory(nextValue("--dir"));
    else if (arg == "--disc")
      takeDisc(nextValue("--disc"));
    else if (arg.compare(0, 7, "--disc=") == 0)
      takeDisc(arg.substr(7));
    else if (arg.compare(0, 6, "--dir=") == 0)
      takeDirectory(arg.substr(6));
    else
      result_.error = "unknown option " + arg;
  }

  void readShortCluster(const std::string& arg) {
    FindOptions& o = result_.options;
    for (size_t i = 1; i < arg.size(); ++i) {
      switch (arg[i]) {
        case 'c':
          o.exactCase = true;
          break;
        case 'p':
          o.matchPath = true;
          break;
        case 'h':
          o.help = true;
          break;
        case 'd':
          // "-d" takes the rest of the cluster as its value and ends the cluster: "-cdDIR" sets
          // exact case and the directory "DIR", while "-dc" gives the directory "c".
          takeDirectory(i + 1 < arg.size() ? arg.substr(i + 1) : nextValue("-d"));
          return;
        default:
          // Letters before the unknown one still take effect ("-cx" sets exact case), but the
          // error stops parsing.
          result_.error = std::string("unknown option -") + arg[i];
          return;
      }
    }
  }

  std::string nextValue(const char* option) {
    // At the end of the list the error is set and "" is returned; the take functions then leave
    // that message in place rather than replacing it with "empty".
    if (index_ + 1 < args_.size()) return args_[++index_];
    result_.error = std::string("option ") + option +
                    (std::string(option) == "--disc" ? " needs a catalogue name" : " needs a directory");
    return {};
  }

  void takeDisc(const std::string& name) {
    // The name is stored even when an error is set, since the result is not ok in that case
    // anyway.
    if (result_.error.empty() && name.empty()) result_.error = "the catalogue name is empty";
    result_.options.disc = name;
  }

  void takeDirectory(const std::string& dir) {
    if (result_.error.empty() && dir.empty()) result_.error = "the data directory is empty";
    result_.options.dataDirectory = dir;
  }

  void finish() {
    // Help and version skip every check below, but any error already found still makes the result
    // not ok.
    if (!result_.error.empty() || result_.options.help || result_.options.version) {
      result_.ok = result_.error.empty();
      return;
    }
    // --csv is tested first, so "--count --csv --disc X" is reported as the --csv conflict.
    if (result_.options.count && (result_.options.csv || !result_.options.disc.empty())) {
      result_.error = result_.options.csv ? "--count and --csv cannot be given together"
                                          : "--count and --disc cannot be given together";
      result_.ok = false;
      return;
    }
    if (!result_.options.disc.empty()) {
      // Listing a disc takes no pattern, so any pattern argument, even an empty one, is an error.
      if (patterns_ > 0) result_.error = "--disc takes no PATTERN";
      result_.ok = result_.error.empty();
      return;
    }
    if (patterns_ == 0)
      result_.error = "no PATTERN given";
    else if (patterns_ > 1)
      result_.error = "only one PATTERN may be given";
    else if (result_.options.pattern.empty())
      result_.error = "PATTERN is empty";
    result_.ok = result_.error.empty();
  }

  const std::vector<std::string>& args_;
  size_t index_ = 0;
  int patterns_ = 0;
  FindOptionsResult result_;
};

}  // namespace

FindOptionsResult parseFindOptions(const std::vector<std::string>& args) { return OptionReader(args).read(); }

const char* findUsage() { return kUsage; }
