#pragma once
// Look-ups in the text of /proc/self/mountinfo, one mount a line:
//
//   36 35 11:0 / /media/me/DISC\040ONE ro,nosuid - iso9660 /dev/sr0 ro,uid=1000
//   (1)(2)(3)  (4)(5)                  (6)  ...(7) (8)    (9)      (10)
//
//   (3) major:minor of the mounted device   (4) the directory of the file
//   system that is the mount's top ("/" for a whole disc)   (5) mount point
//   (7) optional fields, ended by "-"   (9) mount source ("/dev/sr0")
//
// Blanks, tabs, line feeds and backslashes in paths are written as octal
// escapes (\040, \011, \012, \134). Pure functions over the text.

#include <optional>
#include <string>
#include <string_view>

struct MountedDevice {
  unsigned major = 0;
  unsigned minor = 0;
  std::string source;  // the mount source as written ("/dev/sr0"), unescaped
};

// The mount point of the whole file system on device major:minor (the
// first mount whose top is "/"); none when it is not mounted.
std::optional<std::string> mountPointOf(std::string_view mountinfo, unsigned major, unsigned minor);

// The device mounted at `mountPoint` (the last mount there, the one a path
// reaches); none when nothing is mounted exactly there.
std::optional<MountedDevice> deviceMountedAt(std::string_view mountinfo, std::string_view mountPoint);
