#include "platform/DirectorySearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Cp437.h"
#include "platform/Wildcard.h"
#include "platform/posix/LocalTime.h"

struct DirectorySearch::Handle {
  DIR* dir = nullptr;
  int fd = -1;
  FileId id;
  const DirectorySearch* parent = nullptr;
  std::string pattern;
  bool matchAll = true;
  uint8_t mask = 0;
  bool fatAttributes = false;

  ~Handle() {
    if (dir) closedir(dir);  // also closes fd
  }
};

namespace {

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The hidden and system bits of an entry on a FAT file system, read through
// the file system's attribute ioctl; 0 when they cannot be read.
uint8_t fatAttributeBits(int directoryFd, const char* name) {
  const int fd = openat(directoryFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  uint32_t attributes = 0;
  const bool read = ioctl(fd, FAT_IOCTL_GET_ATTRIBUTES, &attributes) == 0;
  close(fd);
  return read ? static_cast<uint8_t>(attributes & (kAttrHidden | kAttrSystem)) : 0;
}

// Fills `entry` from the stat information of one directory entry; false when
// the entry's information cannot be read.
bool describe(int directoryFd, const char* hostName, bool fatAttributes, DirectoryEntry& entry) {
  struct stat info;
  if (fstatat(directoryFd, hostName, &info, 0) != 0) return false;
  const bool directory = S_ISDIR(info.st_mode);
  entry.attributes = directory ? kAttrDirectory : 0;
  if (!(info.st_mode & S_IWUSR)) entry.attributes |= kAttrReadOnly;
  if (fatAttributes) entry.attributes |= fatAttributeBits(directoryFd, hostName);
  entry.size = directory || info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
  const PackedDateTime packed = packedLocalTime(info.st_mtim.tv_sec);
  entry.date = packed.date;
  entry.time = packed.time;
  entry.mtime = info.st_mtim.tv_sec;
  entry.id.device = info.st_dev;
  entry.id.inode = info.st_ino;
  return true;
}

}  // namespace

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

void DirectorySearch::end() { handle_.reset(); }

bool DirectorySearch::start(const std::string& hostDirectory, const std::string& pattern, uint8_t mask) {
  end();
  const int fd = ::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  return open(fd, nullptr, pattern, mask);
}

bool DirectorySearch::startBelow(const DirectorySearch& parent, const std::string& pattern, uint8_t mask) {
  end();
  if (!parent.handle_ || !(parent.entry_.attributes & kAttrDirectory)) return false;
  if (parent.onChain(parent.entry_.id)) return false;
  const int fd =
      openat(parent.handle_->fd, parent.entry_.hostName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  return open(fd, &parent, pattern, mask);
}

bool DirectorySearch::open(int directoryFd, const DirectorySearch* parent, const std::string& pattern,
                           uint8_t mask) {
  struct stat info;
  if (fstat(directoryFd, &info) != 0) {
    close(directoryFd);
    return false;
  }
  // The directory actually opened may differ from the entry described (it
  // changed in between); the chain check is repeated on what was opened.
  const FileId id{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  if (parent && parent->onChain(id)) {
    close(directoryFd);
    return false;
  }
  DIR* dir = fdopendir(directoryFd);
  if (!dir) {
    close(directoryFd);
    return false;
  }
  handle_ = std::make_unique<Handle>();
  handle_->dir = dir;
  handle_->fd = directoryFd;
  handle_->id = id;
  handle_->parent = parent;
  handle_->pattern = pattern;
  handle_->matchAll = pattern == "*.*" || pattern == "*";
  handle_->mask = mask;
  struct statfs fileSystem;
  handle_->fatAttributes = fstatfs(directoryFd, &fileSystem) == 0 && fileSystem.f_type == MSDOS_SUPER_MAGIC;
  return next();
}

bool DirectorySearch::onChain(const FileId& id) const {
  for (const DirectorySearch* search = this; search && search->handle_; search = search->handle_->parent) {
    if (search->handle_->id == id) return true;
  }
  return false;
}

bool DirectorySearch::next() {
  if (!handle_) return false;
  Handle& h = *handle_;
  const uint8_t excluded = static_cast<uint8_t>((kAttrHidden | kAttrSystem | kAttrDirectory) & ~h.mask);
  while (const struct dirent* raw = readdir(h.dir)) {
    if (isDotOrDotDot(raw->d_name)) continue;
    entry_.hostName.assign(raw->d_name);
    entry_.name = fileNameToCp437(entry_.hostName);
    if (!h.matchAll && !wildcardMatch(h.pattern, entry_.name)) continue;
    if (!describe(h.fd, raw->d_name, h.fatAttributes, entry_)) continue;
    if (entry_.attributes & excluded) continue;
    return true;
  }
  end();
  return false;
}
