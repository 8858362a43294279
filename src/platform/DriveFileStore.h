#pragma once
// Reading and replacing a data directory's drive file (DriveFile.h), and the
// images of a folder that a changer of images holds. Implemented under
// platform/posix.

#include <optional>
#include <string>
#include <vector>

// The text of `dataDirectory`/CTL/DRIVES; none when it does not exist.
std::optional<std::string> readDriveFileText(const std::string& dataDirectory);

// Writes `text` as `dataDirectory`/CTL/DRIVES through a new file renamed over
// the old one, so a check reading it meanwhile sees the old or the new text,
// never a part. False with `error` set when that fails.
bool replaceDriveFileText(const std::string& dataDirectory, const std::string& text, std::string& error);

// The ISO images of `folder` (regular files whose names end in ".iso", in
// any case), as paths, in byte order of their names: slot N of a changer of
// images holds the Nth. Empty when the folder cannot be read.
std::vector<std::string> imagesInFolder(const std::string& folder);

// What `path` is: a directory, a block device, a regular file, or missing.
enum class SourceKind { Missing, Directory, BlockDevice, RegularFile, Other };
SourceKind sourceKind(const std::string& path);

// The absolute path of the running program; empty when unknown.
std::string runningProgramPath();

// `path` as an absolute path: relative paths are taken from the current
// directory (a check runs in the data directory, elsewhere).
std::string absolutePath(const std::string& path);
