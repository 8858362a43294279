#include "platform/DriveSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/DriveFile.h"
#include "platform/MountInfo.h"
#include "platform/posix/DiscImage.h"
#include "platform/posix/WholeFile.h"

namespace {

constexpr const char* kMountInfoPath = "/proc/self/mountinfo";

// The drive file's problems are told once: a changer command that rewrites
// one drive's line leaves them as they were.
std::vector<std::string>& lastToldProblems() {
  static std::vector<std::string> problems;
  return problems;
}

std::optional<std::string> sourceOf(char letter, std::vector<std::string>& problems) {
  char variable[] = "QUENNET_DRIVE_X";
  variable[sizeof variable - 2] = static_cast<char>('A' + driveLetterIndex(letter));
  const char* fromEnvironment = std::getenv(variable);
  if (fromEnvironment && *fromEnvironment) return std::string(fromEnvironment);
  const std::optional<std::string> text = readWholeFile(kDriveFilePath);
  if (!text) return std::nullopt;
  const DriveFile file = parseDriveFile(*text);
  if (file.problems != lastToldProblems()) {
    lastToldProblems() = file.problems;
    for (const std::string& problem : file.problems)
      problems.push_back(std::string(kDriveFilePath) + " " + problem);
  }
  return file.source(letter);
}

// The label of the device mounted exactly at `directory`, if it can be read.
std::string labelOfMountPoint(const std::string& directory) {
  const std::optional<std::string> mountinfo = readWholeFile(kMountInfoPath);
  char* real = realpath(directory.c_str(), nullptr);
  if (!mountinfo || !real) {
    free(real);
    return {};
  }
  const std::optional<MountedDevice> device = deviceMountedAt(*mountinfo, real);
  free(real);
  if (!device || device->source.compare(0, 5, "/dev/") != 0) return {};
  return probeDisc(device->source).label;
}

// The disc read last, kept while its source shows the same disc: the root
// listing and the scan of one visit read it once.
struct CachedDisc {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t changedSeconds = 0;
  long changedNanoseconds = 0;
  std::string label;
  std::string uuid;
  std::shared_ptr<const DiscTree> tree;
};

CachedDisc& cachedDisc() {
  static CachedDisc cached;
  return cached;
}

void readDirectly(const std::string& path, const struct stat& info, bool isDevice, DriveView& view) {
  const DiscProbe probe = probeDisc(path);
  if (!probe.opened) {
    // No medium in the drive, or no access: a drive without a disc. An
    // image that cannot be opened is worth a word.
    if (!isDevice) view.problems.push_back(path + ": cannot be read");
    return;
  }
  // A device with nothing recognisable on it (a blank disc, a loop device
  // with no file behind it) is a drive without a disc, as no medium is.
  if (isDevice && probe.type.empty()) return;
  CachedDisc& cached = cachedDisc();
  const bool same = cached.path == path && cached.device == info.st_dev && cached.inode == info.st_ino &&
                    cached.size == info.st_size && cached.changedSeconds == info.st_mtim.tv_sec &&
                    cached.changedNanoseconds == info.st_mtim.tv_nsec && cached.label == probe.label &&
                    cached.uuid == probe.uuid;
  if (!same) {
    DiscReading reading = readDisc(path, probe);
    cached = CachedDisc{path,         info.st_dev,         info.st_ino,
                        info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec,
                        probe.label,  probe.uuid,          std::move(reading.tree)};
    if (!reading.problem.empty()) view.problems.push_back(reading.problem);
  }
  view.label = probe.label;
  if (cached.tree) {
    view.kind = DriveView::Kind::Disc;
    view.disc = cached.tree;
  }
}

std::string& rememberedLabel(int letterIndex) {
  static std::string labels[26];
  return labels[letterIndex];
}

DriveView viewOfDrive(char letter);

}  // namespace

DriveView openDrive(char letter) {
  DriveView view = viewOfDrive(letter);
  const int index = driveLetterIndex(letter);
  if (index >= 0) rememberedLabel(index) = view.label;
  return view;
}

std::string lastDriveLabel(char letter) {
  const int index = driveLetterIndex(letter);
  return index < 0 ? std::string() : rememberedLabel(index);
}

namespace {

DriveView viewOfDrive(char letter) {
  DriveView view;
  if (driveLetterIndex(letter) < 0) return view;
  const std::optional<std::string> source = sourceOf(letter, view.problems);
  if (!source || source->empty()) return view;
  struct stat info;
  if (::stat(source->c_str(), &info) != 0) return view;
  if (S_ISDIR(info.st_mode)) {
    view.kind = DriveView::Kind::Directory;
    view.directory = *source;
    view.label = labelOfMountPoint(*source);
  } else if (S_ISBLK(info.st_mode)) {
    const std::optional<std::string> mountinfo = readWholeFile(kMountInfoPath);
    const std::optional<std::string> mountPoint =
        mountinfo ? mountPointOf(*mountinfo, major(info.st_rdev), minor(info.st_rdev)) : std::nullopt;
    if (mountPoint) {
      view.kind = DriveView::Kind::Directory;
      view.directory = *mountPoint;
      view.label = probeDisc(*source).label;
    } else {
      readDirectly(*source, info, true, view);
    }
  } else if (S_ISREG(info.st_mode)) {
    readDirectly(*source, info, false, view);
  }
  return view;
}

}  // namespace
