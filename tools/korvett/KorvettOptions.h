#pragma once
// The command line of korvett:
//
//   korvett [--command TEXT] [--drive X[=SOURCE]]... [--changer X:N[=SOURCE]]... [DIR]
//   korvett --load X:N [DIR]
//
//   DIR            the data directory (default "."); CTL is created in it
//   --command TEXT the changer command template (XDISK_CMD), such as
//                  "SWAPCD %DRIVE%: %DISKNUM%"
//   --drive X      a changer-table record for the plain drive X (DISKNUM 0)
//   --changer X:N  records for the slots 1 to N of a changer shown as drive X
//   =SOURCE        also records in CTL/DRIVES where drive X finds its disc: a
//                  directory, a block device or an image file; for a changer,
//                  a folder of images or the changer's block device, with the
//                  changer command to match unless --command is given
//   --load X:N     puts the Nth image of drive X's folder of images in drive
//                  X (rewrites its line of CTL/DRIVES): the changer command
//                  of a folder of images
//   --help         print the help text and make nothing
//   --version      print the version line and make nothing
//
// Drive letters are A to Z (either case, stored upper-cased); N is 1 to 999.
// On a data directory whose tables exist, the SOURCE forms change only
// CTL/DRIVES.

#include <string>
#include <vector>

struct DrivePosition {
  char letter;
  int discNumber;  // 0 for a plain drive
};

// Where a drive finds its disc ("=SOURCE").
struct DriveSourceSetting {
  char letter;
  std::string source;    // as given; empty: no disc
  bool changer = false;  // from --changer: a folder of images or a changer device
};

struct KorvettOptions {
  std::string directory = ".";
  std::string changerCommand;
  bool commandGiven = false;
  std::vector<DrivePosition> positions;  // in the order given
  std::vector<DriveSourceSetting> sources;
  bool tableOptions = false;  // an option that only the tables hold (--command, --drive X, --changer X:N)
  char loadLetter = 0;        // --load X:N, when given
  int loadSlot = 0;
  bool help = false;     // --help: the rest of the line is not read
  bool version = false;  // --version: likewise
};

// Parses the arguments after the program name. On a mistake returns false
// and sets `error` to a one-line explanation.
bool parseKorvettOptions(const std::vector<std::string>& arguments, KorvettOptions& options,
                         std::string& error);

// The one-line usage printed after a mistake, and the whole help of --help.
extern const char* const kKorvettUsage;
extern const char* const kKorvettHelp;
