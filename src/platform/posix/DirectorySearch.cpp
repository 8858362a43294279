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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/Cp437.h"
#include "platform/FileFaults.h"
#include "platform/Wildcard.h"
#include "platform/posix/LocalTime.h"

// One directory a search has opened, with the chain of directories above it
// (for the link-cycle check) and what its entries' descriptions need.
struct DirectoryNode {
  std::shared_ptr<const DirectoryNode> parent;
  FileId id;
  std::string realPath;  // this directory, every link resolved
  // The directory the chain of searches started from: the root node's own
  // realPath, which every node below it keeps alive through its parent.
  const std::string* rootPath = nullptr;
  bool fatAttributes = false;
};

// The descriptor of an open directory: closed when the last search reading it
// and the last place kept of it are gone.
struct OpenDirectoryFd {
  explicit OpenDirectoryFd(int descriptor) : fd(descriptor) {}
  ~OpenDirectoryFd() { close(fd); }
  OpenDirectoryFd(const OpenDirectoryFd&) = delete;
  OpenDirectoryFd& operator=(const OpenDirectoryFd&) = delete;
  const int fd;
};

// Entries are read with getdents64 straight into a buffer of the search's
// own: no directory stream (whose set-up costs an fstat and an fcntl a
// directory), one system call for a few hundred entries, in the order the
// file system gives them, as readdir would give them.
namespace {

constexpr size_t kEntryBufferBytes = 32 * 1024;

// The last entry buffer a search of this thread gave back: a scan opens its
// directories one after another, so each reuses the one before's buffer
// rather than taking and freeing 32 KB of the heap a directory.
thread_local std::unique_ptr<char[]> spareEntryBuffer;

std::unique_ptr<char[]> takeEntryBuffer() {
  if (spareEntryBuffer) return std::move(spareEntryBuffer);
  return std::unique_ptr<char[]>(new char[kEntryBufferBytes]);
}

}  // namespace

struct DirectorySearch::Handle {
  static constexpr size_t kBufferBytes = kEntryBufferBytes;
  Handle() = default;
  ~Handle() {
    if (!spareEntryBuffer) spareEntryBuffer = std::move(buffer);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  DirectoryPlace place;
  std::unique_ptr<char[]> buffer = takeEntryBuffer();
  size_t filled = 0;  // bytes the last getdents64 gave
  size_t at = 0;      // the next record in the buffer
  std::string pattern;
  bool matchAll = true;
  uint8_t mask = 0;

  int fd() const { return place.directory->fd; }
  const DirectoryNode& node() const { return *place.node; }
  // The next raw entry, or null at the end (`errorNumber` 0) or on a failed
  // read (`errorNumber` set).
  const struct dirent64* nextRaw(int& errorNumber) {
    errorNumber = 0;
    if (at >= filled) {
      const ssize_t got = getdents64(fd(), buffer.get(), kBufferBytes);
      if (got <= 0) {
        if (got < 0) errorNumber = errno;
        return nullptr;
      }
      filled = static_cast<size_t>(got);
      at = 0;
    }
    const auto* raw = reinterpret_cast<const struct dirent64*>(buffer.get() + at);
    at += raw->d_reclen;
    return raw;
  }
};

namespace {

// Whether the directory `id` is `node` or lies above it.
bool onChain(const DirectoryNode* node, const FileId& id) {
  for (; node; node = node->parent.get()) {
    if (node->id == id) return true;
  }
  return false;
}

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Failures that make a directory or an entry count as absent rather than as
// a failed search: no permission, gone, not a directory, a loop of links.
bool meansAbsent(int errorNumber) {
  switch (errorNumber) {
    case EACCES:
    case EPERM:
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return true;
    default:
      return false;
  }
}

bool liesInside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

std::string resolvedPath(const std::string& path, int& errorNumber) {
  errorNumber = 0;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) {
    errorNumber = errno;
    return std::string();
  }
  std::string result(real);
  std::free(real);
  return result;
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

// The information of a symbolic link: its target's when the target lies
// inside the root (`entry.linkTarget` then names it), else the link's own
// (`info` as lstat gave it). False when the target cannot be found.
bool followInside(const std::string& directoryPath, const std::string& rootPath, const char* hostName,
                  struct stat& info, DirectoryEntry& entry, int& errorNumber) {
  const std::string target = resolvedPath(directoryPath + "/" + hostName, errorNumber);
  if (target.empty()) return false;
  if (!liesInside(target, rootPath)) return true;
  if (stat(target.c_str(), &info) != 0) {
    errorNumber = errno;
    return false;
  }
  entry.linkTarget = target;
  return true;
}

// The directory being read, as describe needs it.
struct Place {
  int fd;
  const std::string& realPath;
  const std::string& rootPath;
  bool fatAttributes;
};

// The description `info` gives: directory and read-only bits (the others
// kept), size, date, time and identity.
void describeFromStat(const struct stat& info, DirectoryEntry& entry) {
  const bool directory = S_ISDIR(info.st_mode);
  entry.attributes = static_cast<uint8_t>(entry.attributes & ~(kAttrDirectory | kAttrReadOnly));
  if (directory) entry.attributes |= kAttrDirectory;
  if (!(info.st_mode & S_IWUSR)) entry.attributes |= kAttrReadOnly;
  entry.size = directory || info.st_size < 0 ? 0 : static_cast<uint64_t>(info.st_size);
  const PackedDateTime packed = packedLocalTime(info.st_mtim.tv_sec);
  entry.date = packed.date;
  entry.time = packed.time;
  entry.mtime = info.st_mtim.tv_sec;
  entry.id.device = info.st_dev;
  entry.id.inode = info.st_ino;
  entry.described = true;
}

// A directory entry left to be described when it is opened: only what its
// name and type tell.
void describeUnread(const Place& h, const char* hostName, DirectoryEntry& entry) {
  entry.linkTarget.clear();
  entry.attributes = kAttrDirectory;
  if (h.fatAttributes) entry.attributes |= fatAttributeBits(h.fd, hostName);
  entry.size = 0;
  entry.date = entry.time = 0;
  entry.mtime = 0;
  entry.id = FileId{};
  entry.described = false;
}

// Fills `entry` from the information of one directory entry; false when it
// cannot be read (`errorNumber` set unless the entry merely counts as absent).
bool describe(const Place& h, const char* hostName, DirectoryEntry& entry, int& errorNumber) {
  errorNumber = 0;
  struct stat info;
  if (fstatat(h.fd, hostName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    errorNumber = errno;
    return false;
  }
  entry.linkTarget.clear();
  if (S_ISLNK(info.st_mode) && !followInside(h.realPath, h.rootPath, hostName, info, entry, errorNumber))
    return false;
  entry.attributes = 0;
  if (h.fatAttributes) entry.attributes |= fatAttributeBits(h.fd, hostName);
  describeFromStat(info, entry);
  return true;
}

}  // namespace

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() = default;

void DirectorySearch::end() { handle_.reset(); }

DirectoryPlace DirectorySearch::place() const { return handle_ ? handle_->place : DirectoryPlace(); }

bool DirectorySearch::fail(int errorNumber) {
  if (!meansAbsent(errorNumber)) error_ = errorNumber;
  end();
  return false;
}

bool DirectorySearch::start(const std::string& hostDirectory, const std::string& pattern, uint8_t mask) {
  end();
  entered_ = false;
  error_ = 0;
  if (const int injected = takeFileFault(FileOperation::OpenDirectory, hostDirectory)) return fail(injected);
  const int fd = ::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  // The root may itself be reached through links; its real path bounds the
  // links below it.
  int errorNumber = 0;
  std::string realPath = resolvedPath(hostDirectory, errorNumber);
  if (realPath.empty()) {
    close(fd);
    return fail(errorNumber);
  }
  return open(fd, nullptr, nullptr, std::move(realPath), pattern, mask);
}

bool DirectorySearch::startBelow(const DirectorySearch& parent, const std::string& pattern, uint8_t mask) {
  if (!parent.handle_) {
    end();
    entered_ = false;
    error_ = 0;
    return false;
  }
  return startBelow(parent.handle_->place, parent.entry_, pattern, mask);
}

bool DirectorySearch::startBelow(const DirectoryPlace& parent, const DirectoryEntry& below,
                                 const std::string& pattern, uint8_t mask) {
  // `below` may be this search's own entry and `parent` its own place: what
  // is needed of them is taken before the search ends.
  const DirectoryPlace above = parent;
  if (&below != &below_) below_ = below;
  return enterBelow(above, pattern, mask);
}

bool DirectorySearch::startBelow(const DirectoryPlace& parent, DirectoryEntry&& below,
                                 const std::string& pattern, uint8_t mask) {
  const DirectoryPlace above = parent;
  if (&below != &below_) below_ = std::move(below);
  return enterBelow(above, pattern, mask);
}

bool DirectorySearch::enterBelow(const DirectoryPlace& above, const std::string& pattern, uint8_t mask) {
  end();
  entered_ = false;
  error_ = 0;
  if (!above.node || !above.directory || !(below_.attributes & kAttrDirectory)) return false;
  if (below_.described && onChain(above.node.get(), below_.id)) return false;
  std::string realPath = below_.linkTarget;
  if (realPath.empty()) {
    // Made in one piece: every directory of a scan asks for it.
    const std::string& path = above.node->realPath;
    const std::string& host = below_.host();
    realPath.reserve(path.size() + 1 + host.size());
    realPath.append(path).append(1, '/').append(host);
  }
  int fd = -1;
  int openError = takeFileFault(FileOperation::OpenDirectory, realPath);
  if (openError == 0) {
    fd = openat(above.directory->fd, below_.host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) openError = errno;
  }
  if (openError != 0) {
    // Not opened (no permission, gone): described from the directory above,
    // as the listing would have described it.
    struct stat info;
    if (!below_.described &&
        fstatat(above.directory->fd, below_.host().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
      describeFromStat(info, below_);
    return fail(openError);
  }
  return open(fd, &above, &below_, std::move(realPath), pattern, mask);
}

bool DirectorySearch::open(int directoryFd, const DirectoryPlace* parent, const DirectoryEntry* below,
                           std::string realPath, const std::string& pattern, uint8_t mask) {
  auto directory = std::make_shared<const OpenDirectoryFd>(directoryFd);
  struct stat info;
  if (fstat(directoryFd, &info) != 0) return fail(errno);
  // The directory actually opened may differ from the entry described (a
  // link changed in between): only the directory described is entered, and
  // the chain check holds for what was opened.
  const FileId id{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  if (parent && !below_.described) {
    describeFromStat(info, below_);
  } else if (parent && !(id == below->id)) {
    return false;
  }
  if (parent && onChain(parent->node.get(), id)) return false;
  auto node = std::make_shared<DirectoryNode>();
  node->id = id;
  node->realPath = std::move(realPath);
  node->rootPath = parent ? parent->node->rootPath : &node->realPath;
  // One device, one file system: it is asked once, where a search first
  // meets the device.
  if (parent && parent->node->id.device == id.device) {
    node->fatAttributes = parent->node->fatAttributes;
  } else {
    struct statfs fileSystem;
    node->fatAttributes = fstatfs(directoryFd, &fileSystem) == 0 && fileSystem.f_type == MSDOS_SUPER_MAGIC;
  }
  if (parent) node->parent = parent->node;
  handle_ = std::make_unique<Handle>();
  handle_->place = DirectoryPlace{std::move(node), std::move(directory)};
  handle_->pattern = pattern;
  handle_->matchAll = pattern == "*.*" || pattern == "*";
  handle_->mask = mask;
  entered_ = true;
  return next();
}

bool DirectorySearch::next() { return next(entry_); }

bool DirectorySearch::next(DirectoryEntry& into) {
  if (!handle_) return false;
  Handle& h = *handle_;
  const uint8_t excluded = static_cast<uint8_t>((kAttrHidden | kAttrSystem | kAttrDirectory) & ~h.mask);
  const DirectoryNode& node = h.node();
  const Place place{h.fd(), node.realPath, *node.rootPath, node.fatAttributes};
  for (;;) {
    if (const int injected = takeFileFault(FileOperation::ReadDirectory, node.realPath))
      return fail(injected);
    int readError = 0;
    const struct dirent64* raw = h.nextRaw(readError);
    if (!raw) {
      if (readError != 0) return fail(readError);
      end();
      return false;
    }
    if (isDotOrDotDot(raw->d_name)) continue;
    // A name of printable ASCII is copied once, into `name`.
    const std::string_view hostBytes(raw->d_name);
    into.nameIsHostName = fileNameToCp437(hostBytes, into.name);
    if (into.nameIsHostName) {
      into.hostName.clear();
    } else {
      into.hostName.assign(hostBytes);
    }
    if (!h.matchAll && !wildcardMatch(h.pattern, into.name)) continue;
    int errorNumber = 0;
    if (late_ && raw->d_type == DT_DIR) {
      describeUnread(place, raw->d_name, into);
    } else if (!describe(place, raw->d_name, into, errorNumber)) {
      if (errorNumber != 0 && !meansAbsent(errorNumber)) return fail(errorNumber);
      continue;
    }
    if (into.attributes & excluded) continue;
    return true;
  }
}
