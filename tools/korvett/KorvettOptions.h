#pragma once
// The command line of korvett:
//
//   korvett [--command TEXT] [--drive X]... [--changer X:N]... [DIR]
//
//   DIR            the data directory (default "."); CTL is created in it
//   --command TEXT the changer command template (XDISK_CMD), such as
//                  "SWAPCD %DRIVE%: %DISKNUM%"
//   --drive X      a changer-table record for the plain drive X (DISKNUM 0)
//   --changer X:N  records for the slots 1 to N of a changer shown as drive X
//   --help         print the help text and make nothing
//   --version      print the version line and make nothing
//
// Drive letters are A to Z (either case, stored upper-cased); N is 1 to 999.

#include <string>
#include <vector>

struct DrivePosition {
  char letter;
  int discNumber;  // 0 for a plain drive
};

struct KorvettOptions {
  std::string directory = ".";
  std::string changerCommand;
  std::vector<DrivePosition> positions;  // in the order given
  bool help = false;                     // --help: the rest of the line is not read
  bool version = false;                  // --version: likewise
};

// Parses the arguments after the program name. On a mistake returns false
// and sets `error` to a one-line explanation.
bool parseKorvettOptions(const std::vector<std::string>& arguments, KorvettOptions& options,
                         std::string& error);

// The one-line usage printed after a mistake, and the whole help of --help.
extern const char* const kKorvettUsage;
extern const char* const kKorvettHelp;
