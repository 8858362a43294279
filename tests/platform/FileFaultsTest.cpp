// The fault seam of the file layer: the chosen operation fails, once, with
// the chosen reason, and the reason reads as words.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "TempFolder.h"
#include "platform/File.h"
#include "platform/FileFaults.h"

namespace {

// Each test gets its own temporary folder, and any fault still unfired is cleared afterwards so it
// cannot fail a later test.
class FileFaultsTest : public ::testing::Test {
 protected:
  void TearDown() override { clearFileFaults(); }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }

  TempFolder temp_{"quennet-faults"};
  // Declared after temp_, so temp_ is already built when its path is read.
  std::string folder_ = temp_.string();
};

TEST_F(FileFaultsTest, TheNthWriteFailsOnceWithItsReason) {
  struct Case {
    const char* name;
    int nth;
    int errorNumber;
    const char* words;
  };
  const Case kCases[] = {
      {"first write, disc full", 1, ENOSPC, "No space left on device"},
      {"third write, size limit", 3, EFBIG, "File too large"},
      {"second write, device error", 2, EIO, "Input/output error"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<File> file = File::open(path("T.DBF"), File::Mode::CreateTruncate);
    ASSERT_NE(file, nullptr);
    // The count starts at the injection: with nth 3, writes one and two succeed and the third
    // fails.
    injectFileFault(FileOperation::Write, c.nth, c.errorNumber);
    for (int i = 1; i < c.nth; ++i) EXPECT_TRUE(file->write(0, "x", 1)) << "write " << i;
    // The writes before the fault leave no error behind.
    EXPECT_EQ(file->lastError(), 0);
    EXPECT_FALSE(file->write(0, "x", 1));
    EXPECT_EQ(file->lastError(), c.errorNumber);
    EXPECT_EQ(systemErrorText(file->lastError()), c.words);
    // Each case injects again, because the fault is spent once it fires.
    EXPECT_TRUE(file->write(0, "x", 1)) << "a fault fires once";
  }
}

TEST_F(FileFaultsTest, AFaultWaitsForAFileOfItsPath) {
  std::unique_ptr<File> other = File::open(path("OTHER.DBF"), File::Mode::CreateTruncate);
  std::unique_ptr<File> target = File::open(path("CD000001.DBF"), File::Mode::CreateTruncate);
  ASSERT_TRUE(other && target);
  // The fault names part of the target's path. The write to OTHER.DBF neither fails nor uses the
  // fault up.
  injectFileFault(FileOperation::Write, 1, ENOSPC, "CD000001");
  EXPECT_TRUE(other->write(0, "x", 1));
  EXPECT_FALSE(target->write(0, "x", 1));
  EXPECT_EQ(target->lastError(), ENOSPC);
}

TEST_F(FileFaultsTest, OpenAndReadFail) {
  std::unique_ptr<File> file = File::open(path("A.DBF"), File::Mode::CreateTruncate);
  ASSERT_TRUE(file && file->write(0, "abc", 3));
  injectFileFault(FileOperation::Open, 1, EMFILE);
  int errorNumber = 0;
  EXPECT_EQ(File::open(path("A.DBF"), File::Mode::ReadOnly, &errorNumber), nullptr);
  EXPECT_EQ(errorNumber, EMFILE);
  injectFileFault(FileOperation::Read, 1, EIO);
  char buffer[3];
  EXPECT_EQ(file->read(0, buffer, 3), -1);
  EXPECT_EQ(file->lastError(), EIO);
  // This read gets all three bytes written above, so the fault fired once and left the file as it
  // was.
  EXPECT_EQ(file->read(0, buffer, 3), 3);
}

TEST_F(FileFaultsTest, ARealFailureGivesItsReason) {
  std::unique_ptr<File> file = File::open(path("R.DBF"), File::Mode::CreateTruncate);
  ASSERT_NE(file, nullptr);
  std::unique_ptr<File> readOnly = File::open(path("R.DBF"), File::Mode::ReadOnly);
  ASSERT_NE(readOnly, nullptr);
  // No fault is injected here: the read-only handle's own failed write is what sets EBADF.
  EXPECT_FALSE(readOnly->write(0, "x", 1));
  EXPECT_EQ(readOnly->lastError(), EBADF);
}

// A rename gives its reason, injected or real, and a fault fires once.
TEST_F(FileFaultsTest, RenameFailsWithItsReason) {
  // The returned handle is dropped at once, leaving only the file on disc to rename.
  ASSERT_TRUE(File::open(path("~CD000001.DBF"), File::Mode::CreateTruncate));
  injectFileFault(FileOperation::Rename, 1, EACCES, "~CD");
  int errorNumber = 0;
  EXPECT_FALSE(renameFile(path("~CD000001.DBF"), path("CD000001.DBF"), &errorNumber));
  EXPECT_EQ(errorNumber, EACCES);
  // The same rename now succeeds and resets the error to zero.
  EXPECT_TRUE(renameFile(path("~CD000001.DBF"), path("CD000001.DBF"), &errorNumber));
  EXPECT_EQ(errorNumber, 0);
  // The file has already moved, so this failure is a real one, not an injected one.
  EXPECT_FALSE(renameFile(path("~CD000001.DBF"), path("CD000001.DBF"), &errorNumber));
  EXPECT_EQ(errorNumber, ENOENT);
  EXPECT_TRUE(pathExists(path("CD000001.DBF")));
}

}  // namespace
