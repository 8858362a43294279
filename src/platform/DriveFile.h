#pragma once
// The drive file of a data directory, CTL/DRIVES: where each drive letter
// finds its disc. A small text file a person may edit; korvett writes it.
//
//   # a comment (a line whose first non-blank character is "#")
//   E=/dev/sr0                  drive E reads the disc in that device
//   F=/srv/isos/disc03.iso      drive F reads that ISO 9660 image
//   G=/media/me/BACKUP_07       drive G reads that directory
//   H=                          drive H has no disc
//   F images=/srv/isos          the folder of images "korvett --load F:N" picks from
//
// Blanks around the key, the "=" and the value are dropped; the value is the
// rest of the line (a path may hold "=" and inner blanks). Letters may be
// small. Blank lines and comments are kept as they stand when korvett
// rewrites one line. A line that is none of these, or that names a key a
// second time, is a problem named with its line number, and is not used.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kDriveFilePath = "CTL/DRIVES";

struct DriveFile {
  std::array<std::optional<std::string>, 26> sources;       // by letter A to Z
  std::array<std::optional<std::string>, 26> imageFolders;  // "X images=" lines
  std::vector<std::string> problems;                        // "line 7: ..."

  const std::optional<std::string>& source(char letter) const;
  const std::optional<std::string>& imageFolder(char letter) const;
};

// The letter index 0 to 25 of `letter` (either case); -1 outside A to Z.
int driveLetterIndex(char letter);

DriveFile parseDriveFile(std::string_view text);

// `text` with the line of drive `letter` (or its "images" line) set to
// `value`: the first line with that key is replaced, otherwise one line is
// added at the end. Every other line stays as it was.
std::string withDriveLine(std::string_view text, char letter, bool imageFolder, std::string_view value);

// The first lines of a new drive file.
extern const char* const kDriveFileHeader;
