#pragma once
// Where drive X (A to Z) finds its disc. The source comes from the
// environment variable QUENNET_DRIVE_X when it is set and not empty,
// otherwise from the data directory's drive file CTL/DRIVES (DriveFile.h),
// read afresh on every call so that a changer command may rewrite it. A
// source is
//   - a directory: the disc's root (a mounted disc, or any folder);
//   - a block device: the mount point of its file system when it is mounted
//     (from /proc/self/mountinfo), otherwise its ISO 9660 file system read
//     directly, without mounting;
//   - an image file: its ISO 9660 file system read directly.
// A missing source, a device without a medium or one that cannot be read
// gives a drive with no disc. A disc read directly is read whole into memory
// once and kept while the same source shows the same disc.
//
// Implemented under platform/posix.

#include <memory>
#include <string>
#include <vector>

#include "platform/DiscTree.h"

struct DriveView {
  enum class Kind { NoDisc, Directory, Disc };
  Kind kind = Kind::NoDisc;
  std::string directory;                 // Directory: the host directory of the root
  std::shared_ptr<const DiscTree> disc;  // Disc: the tree read from the image or device
  std::string label;                     // the volume label, empty when unknown
  std::vector<std::string> problems;     // messages not given before: a damaged image, a bad drive file line
};

DriveView openDrive(char letter);

// The volume label that the last openDrive of `letter` found (of an image, a
// device, or the device mounted at a directory); empty when none.
std::string lastDriveLabel(char letter);
