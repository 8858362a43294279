#pragma once
// Reads the directory tree of an ISO 9660 disc that is not mounted, from an
// image file or a block device, through libarchive (Rock Ridge, Joliet and
// plain ISO 9660 names); libblkid tells the file system, its label and
// whether it carries Joliet names. Internal to the posix drive sources.

#include <memory>
#include <string>

#include "platform/DiscTree.h"

struct DiscProbe {
  bool opened = false;  // false: the source could not be opened (no medium, no access)
  int openError = 0;    // errno of the failed open
  std::string type;     // "iso9660", "udf", ... ; empty when not recognised
  std::string label;
  std::string uuid;
  bool joliet = false;
};

// What libblkid finds on `path` (image file or device).
DiscProbe probeDisc(const std::string& path);

struct DiscReading {
  std::shared_ptr<DiscTree> tree;  // none when the disc could not be read
  std::string problem;             // why not, for a message
};

// Reads the whole directory tree of the ISO 9660 file system on `path`.
DiscReading readDisc(const std::string& path, const DiscProbe& probe);
