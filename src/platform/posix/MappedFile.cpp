/*
 * Maps a regular, non-empty file read-only and shared, then closes the descriptor at once; the
 * destructor unmaps it. With Reading::Once the pages are populated when mapping and the kernel is
 * told the access is sequential.
 */
#include "platform/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

std::unique_ptr<MappedFile> MappedFile::open(const std::string& hostPath, Reading reading) {
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  void* mapped = MAP_FAILED;
  // Empty files, non-regular files and sizes beyond size_t give nullptr, since a zero-length mmap
  // fails.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<uint64_t>(info.st_size) <= SIZE_MAX) {
    mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ,
                  MAP_SHARED | (reading == Reading::Once ? MAP_POPULATE : 0), fd, 0);
  }
  ::close(fd);  // the mapping keeps the file
  if (mapped == MAP_FAILED) return nullptr;
  // One forward pass: the kernel may read ahead and drop what was passed.
  if (reading == Reading::Once) madvise(mapped, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL);
  return std::unique_ptr<MappedFile>(
      new MappedFile(static_cast<const uint8_t*>(mapped), static_cast<uint64_t>(info.st_size)));
}

MappedFile::~MappedFile() { munmap(const_cast<uint8_t*>(data_), static_cast<size_t>(size_)); }
