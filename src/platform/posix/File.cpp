// Files of this machine through POSIX descriptors.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/FileFaults.h"

namespace {

// Owns the descriptor and closes it on destruction; every failure stores its errno in lastError_,
// which lastError returns.
class PosixFile : public File {
 public:
  PosixFile(int fd, const std::string& hostPath) : fd_(fd), hostPath_(hostPath) {}
  ~PosixFile() override { ::close(fd_); }

  // A fault taken from takeFileFault fails the call before any byte is read.
  long read(uint64_t offset, void* buffer, size_t length) override {
    if (injected(FileOperation::Read)) return -1;
    size_t done = 0;
    // pread is repeated until length bytes are read or end of file is reached, so a count below
    // length means the file ended; EINTR is retried.
    while (done < length) {
      ssize_t n =
          ::pread(fd_, static_cast<char*>(buffer) + done, length - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(errno, -1);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
  }

  // True only when every byte was written; partial writes continue from where the last one
  // stopped.
  bool write(uint64_t offset, const void* buffer, size_t length) override {
    if (injected(FileOperation::Write)) return false;
    size_t done = 0;
    while (done < length) {
      ssize_t n = ::pwrite(fd_, static_cast<const char*>(buffer) + done, length - done,
                           static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // A write that takes nothing and gives no reason can only mean no room.
      if (n <= 0) return failed(n < 0 ? errno : ENOSPC, false);
      done += static_cast<size_t>(n);
    }
    return true;
  }

  int64_t size() override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return failed(errno, -1);
    return static_cast<int64_t>(info.st_size);
  }

  bool truncate(uint64_t length) override {
    // On success the || short-circuits to true; otherwise failed records errno and yields false.
    return ::ftruncate(fd_, static_cast<off_t>(length)) == 0 || failed(errno, false);
  }
  bool sync() override { return ::fdatasync(fd_) == 0 || failed(errno, false); }
  // Only starts writeback of the range without waiting; its result is not looked at and no error
  // is recorded.
  void startWriting(uint64_t offset, uint64_t length) override {
    ::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
  }
  int lastError() const override { return lastError_; }

 private:
  // Records the error and hands back the caller's failure value, so one return both stores and
  // yields it.
  template <class Result>
  Result failed(int errorNumber, Result result) {
    lastError_ = errorNumber;
    return result;
  }
  // A nonzero number from takeFileFault means this operation is to fail with that errno.
  bool injected(FileOperation operation) {
    const int errorNumber = takeFileFault(operation, hostPath_);
    if (errorNumber != 0) lastError_ = errorNumber;
    return errorNumber != 0;
  }

  int fd_;
  std::string hostPath_;
  int lastError_ = 0;
};

}  // namespace

std::unique_ptr<File> File::open(const std::string& hostPath, Mode mode, int* errnoOut) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::ReadOnly:
      flags |= O_RDONLY;
      break;
    // The 0644 mode given to open only matters here, where O_CREAT may create the file.
    case Mode::CreateTruncate:
      flags |= O_RDWR | O_CREAT | O_TRUNC;
      break;
  }
  // The injected fault comes before the open, so a CreateTruncate neither creates nor empties the
  // file.
  if (const int injected = takeFileFault(FileOperation::Open, hostPath)) {
    if (errnoOut) *errnoOut = injected;
    return nullptr;
  }
  int fd;
  do {
    fd = ::open(hostPath.c_str(), flags, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errnoOut) *errnoOut = errno;
    return nullptr;
  }
  // A directory opens read-only without complaint; it is not a file.
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // Anything that is not a regular file, a device or a pipe as well as a directory, is reported
    // as EISDIR.
    if (errnoOut) *errnoOut = EISDIR;
    ::close(fd);
    return nullptr;
  }
  // errnoOut is set to 0 on success, so callers can read it without checking the result first.
  if (errnoOut) *errnoOut = 0;
  return std::make_unique<PosixFile>(fd, hostPath);
}

std::string systemErrorText(int errorNumber) { return std::strerror(errorNumber); }

bool pathExists(const std::string& hostPath) {
  struct stat info;
  return ::stat(hostPath.c_str(), &info) == 0;
}

bool isDirectory(const std::string& hostPath) {
  struct stat info;
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Fails when the directory already exists or its parent is missing.
bool makeDirectory(const std::string& hostPath) { return ::mkdir(hostPath.c_str(), 0755) == 0; }

bool removeFile(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0; }

bool renameFile(const std::string& from, const std::string& to, int* errnoOut) {
  // The fault is looked up by the source path; otherwise rename's errno is reported, and errnoOut
  // gets 0 on success.
  int failure = takeFileFault(FileOperation::Rename, from);
  if (failure == 0 && ::rename(from.c_str(), to.c_str()) != 0) failure = errno;
  if (errnoOut) *errnoOut = failure;
  return failure == 0;
}
