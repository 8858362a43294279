#pragma once
// FindOptions: the command line of the search command.
//
//   quenfind [-c] [-p] [--csv | --count] [-d DIR] [--] PATTERN
//   quenfind [--csv] [-d DIR] --disc CATALOGUE
//
// Short options may be joined ("-cp"); "-d" takes its value joined ("-dDIR")
// or as the next argument, "--dir" as "--dir=DIR" or the next argument. "--"
// ends the options, so that a pattern may begin with "-".

#include <string>
#include <vector>

struct FindOptions {
  std::string pattern;        // as typed (the terminal's characters)
  bool exactCase = false;     // -c, --case
  bool matchPath = false;     // -p, --path
  bool csv = false;           // --csv
  bool count = false;         // --count: only the number of matching files
  std::string dataDirectory;  // -d, --dir; empty: the current directory
  bool help = false;          // -h, --help
  bool version = false;       // --version
  std::string disc;           // --disc: list this disc's tree instead of searching
};

struct FindOptionsResult {
  bool ok = false;
  std::string error;  // when not ok: what was wrong, one line, no program name
  FindOptions options;
};

// Reads the arguments after the program name. Not ok for an unknown option,
// a missing value, no pattern or more than one pattern (unless help or the
// version was asked).
FindOptionsResult parseFindOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error (ends with "\n").
const char* findUsage();
