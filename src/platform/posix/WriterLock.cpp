// The one-writer lock of a data directory as a POSIX record lock.

#include "platform/WriterLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct flock wholeFileWriteLock() {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however long it grows
  return lock;
}

// The process that holds the lock, when the system can tell (over a network
// file system the number may be missing).
long holderOf(int fd) {
  struct flock probe = wholeFileWriteLock();
  if (::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return 0;
  return probe.l_pid > 0 ? static_cast<long>(probe.l_pid) : 0;
}

}  // namespace

WriterLockResult WriterLock::take(const std::string& hostPath) {
  release();
  WriterLockResult result;
  // Close-on-exec: the changer command must not keep the file open, and
  // record locks are per process, so no other descriptor of this file may
  // ever be closed while the lock is held; this is the only one.
  const int fd = ::open(hostPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    result.state = errno == ENOENT ? WriterLockResult::State::NoPlace : WriterLockResult::State::Failed;
    result.error = errno;
    return result;
  }
  struct flock lock = wholeFileWriteLock();
  int status;
  do {
    status = ::fcntl(fd, F_SETLK, &lock);
  } while (status != 0 && errno == EINTR);
  if (status == 0) {
    fd_ = fd;
    result.state = WriterLockResult::State::Taken;
    return result;
  }
  const int lockError = errno;
  if (lockError == EACCES || lockError == EAGAIN) {
    result.state = WriterLockResult::State::Held;
    result.holder = holderOf(fd);
  } else {
    result.state = WriterLockResult::State::Failed;
    result.error = lockError;
  }
  ::close(fd);
  return result;
}

void WriterLock::release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the descriptor ends the lock
  fd_ = -1;
}
