// The store of files in memory behaves as the files of this machine where a
// reader or writer of tables can tell: the same steps on both give the same
// observations.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "platform/FileStore.h"
#include "platform/MemoryFileStore.h"

namespace {

// Reads the whole file from offset 0 into a buffer sized by size() and keeps only the bytes read.
// A failed read becomes text, so it shows up among the observations.
std::string readAll(File& file) {
  std::string bytes(static_cast<size_t>(file.size()), '\0');
  long got = file.read(0, bytes.data(), bytes.size());
  return got < 0 ? "read failed" : bytes.substr(0, static_cast<size_t>(got));
}

bool writeText(File& file, uint64_t offset, const std::string& text) {
  return file.write(offset, text.data(), text.size());
}

// Opening, creating over an open file, read-only writes, renames over and
// removal, each step written down as what it showed.
std::vector<std::string> observe(FileStore& files, const std::string& folder) {
  const std::string a = folder + "/A", b = folder + "/B", c = folder + "/C";
  std::vector<std::string> seen;
  auto note = [&seen](const std::string& what, const std::string& value) {
    seen.push_back(what + ": " + value);
  };
  // Starts at -1 so the note shows whatever the open left in it.
  int openError = -1;
  note("missing opens", files.open(a, File::Mode::ReadWrite, &openError) ? "yes" : "no");
  note("its error", std::to_string(openError));
  std::unique_ptr<File> made = files.open(a, File::Mode::CreateTruncate, &openError);
  if (!made) return {"cannot create"};
  note("made, error", std::to_string(openError));
  // Writing 5 bytes at offset 3 of an empty file makes its size 3 + 5 = 8 and leaves a 3-byte gap,
  // so the read at offset 8 falls exactly at the end.
  note("write past the end", writeText(*made, 3, "hello") ? "done" : "failed");
  note("size", std::to_string(made->size()));
  note("the gap", readAll(*made).substr(0, 3) == std::string(3, '\0') ? "zeros" : "other");
  char byte = 'x';
  note("read at the end", std::to_string(made->read(8, &byte, 1)));

  std::unique_ptr<File> reader = files.open(a, File::Mode::ReadOnly, &openError);
  // "?" is noted when the open failed or the write went through, so either outcome shows as a
  // difference.
  note("read-only write", reader && !writeText(*reader, 0, "no") ? std::to_string(reader->lastError()) : "?");
  note("read-only truncate", reader && !reader->truncate(0) ? std::to_string(reader->lastError()) : "?");

  std::unique_ptr<File> again = files.open(a, File::Mode::CreateTruncate, &openError);
  // Records the size seen through the first handle after another open truncates the same name.
  note("created over an open file, it sees", std::to_string(made->size()));
  writeText(*again, 0, "abc");
  note("renamed", files.rename(a, b, nullptr) ? "yes" : "no");
  // Reads through the handle that was opened under the old name, after the rename.
  note("open file after the rename", readAll(*made));
  note("old name", files.exists(a) ? "exists" : "gone");
  note("new name", files.exists(b) ? "exists" : "gone");

  std::unique_ptr<File> other = files.open(c, File::Mode::CreateTruncate, &openError);
  writeText(*other, 0, "other");
  note("renamed over another", files.rename(b, c, nullptr) ? "yes" : "no");
  // Reads through the handle opened on C before C was replaced, to see which bytes it still
  // reaches.
  note("the other's open file", readAll(*other));
  std::unique_ptr<File> replaced = files.open(c, File::Mode::ReadOnly, &openError);
  note("the name now", replaced ? readAll(*replaced) : "none");
  note("removed", files.remove(c) ? "yes" : "no");
  note("removed again", files.remove(c) ? "yes" : "no");
  int renameError = -1;
  note("missing renamed", files.rename(c, a, &renameError) ? "yes" : std::to_string(renameError));
  // Reads through a handle whose name has been removed.
  note("removed file still open", readAll(*replaced));
  return seen;
}

TEST(MemoryFileStoreTest, StepsShowTheSameAsOnTheFilesOfThisMachine) {
  TempFolder folder{"quennet-store"};
  MemoryFileStore memory;
  const std::vector<std::string> onDisc = observe(hostFileStore(), folder.string());
  EXPECT_EQ(observe(memory, folder.string()), onDisc);
  // Counting notes from 0, index 1 is the error of the first open and index 7 is the read-only
  // write. They are checked on disc only and hold for memory through the equality above.
  EXPECT_EQ(onDisc.at(1), "its error: " + std::to_string(ENOENT));
  EXPECT_EQ(onDisc.at(7), "read-only write: " + std::to_string(EBADF));
}

TEST(MemoryFileStoreTest, PutFilesReadBackAndReplace) {
  MemoryFileStore files;
  files.put("CTL\\_MDC.DBF", {1, 2, 3});
  std::unique_ptr<File> held = files.open("CTL\\_MDC.DBF", File::Mode::ReadWrite, nullptr);
  ASSERT_NE(held, nullptr);
  // Putting new bytes under the name leaves the handle opened earlier with the old three bytes.
  files.put("CTL\\_MDC.DBF", {9});
  EXPECT_EQ(*files.bytes("CTL\\_MDC.DBF"), std::vector<uint8_t>{9});
  EXPECT_EQ(held->size(), 3);
  // Names are matched with their letter case kept.
  EXPECT_EQ(files.bytes("ctl\\_mdc.dbf"), nullptr);
  EXPECT_EQ(files.map("CTL\\_MDC.DBF"), nullptr);
}

}  // namespace
