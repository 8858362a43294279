#pragma once
// WriterLock: one writer per data directory. The unattended check and the
// changer configuration editor each hold this lock for their whole run, so
// that two of them never change the same tables at once; readers (quenfind,
// dbfdump) take no lock.
//
// The lock is an advisory POSIX record lock (fcntl F_SETLK, a write lock over
// the whole of a lock file of the data directory). It works on local and
// network file systems (NFS through its lock manager), the system releases it
// when the process ends in any way, a kill included, so it is never left
// behind, and a child process (the changer command) does not inherit it. The
// lock file's contents are never read or written; it only carries the lock.
//
// Implemented under platform/posix.

#include <string>

struct WriterLockResult {
  enum class State {
    Taken,    // this process holds the lock now
    Held,     // another process holds it; `holder` names it when known
    NoPlace,  // the lock file's directory does not exist: nothing to guard
    Failed,   // the lock file cannot be opened or locked; `error` says why
  };
  State state = State::Failed;
  long holder = 0;  // process id of the holder, 0 when the system does not say
  int error = 0;    // the system's error number for Failed
};

class WriterLock {
 public:
  WriterLock() = default;
  ~WriterLock() { release(); }
  WriterLock(const WriterLock&) = delete;
  WriterLock& operator=(const WriterLock&) = delete;

  // Tries once, without waiting, to lock the file `hostPath`, creating it
  // (empty, mode 0666 less the umask) when it does not exist.
  WriterLockResult take(const std::string& hostPath);
  // Gives the lock up (also done by the destructor and by process end).
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};
