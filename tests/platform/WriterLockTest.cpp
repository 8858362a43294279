// The one-writer lock between processes: a second process finds it held and
// learns who holds it; a released lock, or one whose holder ended, can be
// taken again; a missing directory is no place for a lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/WriterLock.h"

namespace {

namespace fs = std::filesystem;

// What another process gets when it tries to take the lock: its state, and
// whether the holder it was told is this process.
struct OtherTry {
  WriterLockResult::State state;
  bool holderIsUs;
};

OtherTry tryFromAnotherProcess(const std::string& path) {
  const pid_t us = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    WriterLock lock;
    const WriterLockResult result = lock.take(path);
    _exit(static_cast<int>(result.state) * 2 + (result.holder == us ? 1 : 0));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 255;
  return {static_cast<WriterLockResult::State>(code / 2), code % 2 == 1};
}

struct LockDir {
  LockDir() {
    char name[] = "/tmp/writer-lock-XXXXXX";
    root = ::mkdtemp(name);
  }
  ~LockDir() { fs::remove_all(root); }
  std::string file() const { return root + "/QUENNET.LCK"; }
  std::string root;
};

TEST(WriterLockTest, AnotherProcessFindsItHeldAndByWhom) {
  LockDir dir;
  WriterLock lock;
  ASSERT_EQ(lock.take(dir.file()).state, WriterLockResult::State::Taken);
  EXPECT_TRUE(lock.held());
  const OtherTry other = tryFromAnotherProcess(dir.file());
  EXPECT_EQ(other.state, WriterLockResult::State::Held);
  EXPECT_TRUE(other.holderIsUs);
  EXPECT_EQ(fs::file_size(dir.file()), 0u);  // the file only carries the lock

  lock.release();
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(tryFromAnotherProcess(dir.file()).state, WriterLockResult::State::Taken);
}

TEST(WriterLockTest, TheLockOfAProcessThatEndedIsFree) {
  LockDir dir;
  const pid_t child = ::fork();
  if (child == 0) {
    WriterLock lock;
    lock.take(dir.file());
    std::_Exit(0);  // no destructor: the system must give the lock up
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  WriterLock lock;
  EXPECT_EQ(lock.take(dir.file()).state, WriterLockResult::State::Taken);
}

TEST(WriterLockTest, AMissingDirectoryIsNoPlaceAndAFileInTheWayFails) {
  LockDir dir;
  WriterLock lock;
  EXPECT_EQ(lock.take(dir.root + "/CTL/QUENNET.LCK").state, WriterLockResult::State::NoPlace);
  fs::create_directory(dir.root + "/CTL");
  fs::create_directory(dir.root + "/CTL/QUENNET.LCK");  // a directory where the file should be
  const WriterLockResult result = lock.take(dir.root + "/CTL/QUENNET.LCK");
  EXPECT_EQ(result.state, WriterLockResult::State::Failed);
  EXPECT_NE(result.error, 0);
  EXPECT_FALSE(lock.held());
}

}  // namespace
