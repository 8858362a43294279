/*
 * Keeps the drive file's text under a data directory: it is read whole, and replaced by writing a
 * sibling ".new" file, syncing it and renaming it over the old one, so a reader sees either the
 * old text or the new. Alongside this, the file lists the .iso images in a folder, sorts paths
 * into kinds by stat, and turns the running program and relative paths into absolute paths.
 */
#include "platform/DriveFileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/DriveFile.h"
#include "platform/posix/WholeFile.h"

namespace {

// kDriveFilePath is joined under the directory with a single slash.
std::string drivePath(const std::string& dataDirectory) { return dataDirectory + "/" + kDriveFilePath; }

bool endsWithIso(const std::string& name) {
  // A name needs at least one character before ".iso": "a.iso" (5 characters) passes, while ".iso"
  // (4) is rejected.
  if (name.size() < 5) return false;
  std::string end = name.substr(name.size() - 4);
  // Only ASCII A to Z are lowered, so "DISC.ISO" and "disc.Iso" both match.
  for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return end == ".iso";
}

}  // namespace

std::optional<std::string> readDriveFileText(const std::string& dataDirectory) {
  return readWholeFile(drivePath(dataDirectory).c_str());
}

bool replaceDriveFileText(const std::string& dataDirectory, const std::string& text, std::string& error) {
  const std::string path = drivePath(dataDirectory);
  const std::string fresh = path + ".new";
  // O_TRUNC makes a ".new" left behind by an earlier failed attempt start empty.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + fresh + ": " + std::strerror(errno);
    return false;
  }
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    // A failed or empty write ends the loop, and the short count is then caught by the check
    // below.
    if (put <= 0) break;
    written += static_cast<size_t>(put);
  }
  // The data is synced only after it is all written, and before the rename, so the name never
  // points at text that is not yet on disk.
  const bool whole = written == text.size() && ::fsync(fd) == 0;
  const int closeResult = ::close(fd);
  // Rename replaces the old file in one step; on any failure the ".new" file is removed and the
  // old text stays.
  if (!whole || closeResult != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> imagesInFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!endsWithIso(name)) continue;
    // stat follows symbolic links, so a link to a regular image is listed, while a directory named
    // "x.iso" is not.
    if (sourceKind(folder + "/" + name) == SourceKind::RegularFile) names.push_back(name);
  }
  closedir(dir);
  // Names are sorted bare, before the folder is put in front of each.
  std::sort(names.begin(), names.end());
  for (std::string& name : names) name = folder + "/" + name;
  return names;
}

SourceKind sourceKind(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return SourceKind::Missing;
  if (S_ISDIR(info.st_mode)) return SourceKind::Directory;
  if (S_ISBLK(info.st_mode)) return SourceKind::BlockDevice;
  if (S_ISREG(info.st_mode)) return SourceKind::RegularFile;
  return SourceKind::Other;
}

std::string runningProgramPath() {
  // realpath allocates the result with malloc, hence the free; an empty string means the link
  // could not be resolved.
  char* path = realpath("/proc/self/exe", nullptr);
  if (!path) return {};
  std::string result = path;
  free(path);
  return result;
}

std::string absolutePath(const std::string& path) {
  // Empty and absolute paths come back unchanged, as does a relative one when getcwd fails;
  // "img/a.iso" in "/data" becomes "/data/img/a.iso".
  if (path.empty() || path[0] == '/') return path;
  char current[PATH_MAX];
  if (!getcwd(current, sizeof current)) return path;
  return std::string(current) + "/" + path;
}
