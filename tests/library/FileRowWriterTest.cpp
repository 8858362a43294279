// The file rows written a batch at a time: every row of a disc, whatever
// its place in a batch, reads back (through Python's sqlite3) with the id
// the recorder gave it and exactly the values it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "library/DiscRecorder.h"
#include "library/FileRowWriter.h"
#include "library/HostText.h"
#include "library/Library.h"

using namespace library;

namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  char digits[3];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X", byte);
    out += digits;
  }
  return out;
}

// The entries of a disc of `count` rows, all kinds mixed: directories among
// the files, a path that changes within a batch and comes back to one
// before it, paths and names that are not UTF-8, sizes and times unknown.
// `told`: each entry says when its path is the one before, as a scan does,
// and the first says so too, which a recorder must not believe.
struct DiscEntries {
  std::vector<std::string> paths, names;
  std::vector<LibraryEntry> entries;

  // `oddRows`, when given, are the only rows whose path (odd rows) or name
  // (even rows) is not UTF-8.
  explicit DiscEntries(int count, bool told = false, const std::vector<int>& oddRows = {}) {
    const auto odd = [&](int i) { return std::find(oddRows.begin(), oddRows.end(), i) != oddRows.end(); };
    for (int i = 0; i < count; ++i) {
      const bool badPath = oddRows.empty() ? i / 7 % 4 == 2 : odd(i) && i % 2 == 1;
      const bool badName = oddRows.empty() ? i % 11 == 0 : odd(i) && i % 2 == 0;
      paths.push_back(i % 13 == 12 ? "/"
                      : badPath    ? "/Bad \xFE path " + std::to_string(i / 7)
                                   : "/Folder " + std::to_string(i / 7));
      names.push_back(badName ? "Caf\xE9 " + std::to_string(i) : "Name of row " + std::to_string(i));
    }
    for (int i = 0; i < count; ++i) {
      LibraryEntry entry;
      entry.path = paths[i];
      entry.name = names[i];
      entry.samePathAsBefore = told && (i == 0 || paths[i] == paths[i - 1]);
      entry.isDirectory = i % 5 == 0;
      entry.sizeKnown = i % 17 != 3;
      entry.size = 1000 + static_cast<uint64_t>(i) * 4000000000ULL;
      entry.mtimeKnown = i % 19 != 4;
      entry.mtime = 1500000000 + i;
      entries.push_back(entry);
    }
  }

  // The rows as the read-back below prints them, ids from `firstId` on.
  std::string expected(int64_t firstId) const {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
      const LibraryEntry& e = entries[i];
      const bool pathValid = isValidUtf8(e.path);
      const bool nameValid = isValidUtf8(e.name);
      out += std::to_string(firstId + static_cast<int64_t>(i)) + "|" +
             hex(pathValid ? std::string(e.path) : displayForm(e.path)) + "|" +
             hex(nameValid ? std::string(e.name) : displayForm(e.name)) + "|" +
             (e.sizeKnown ? std::to_string(e.size) : "N") + "|" +
             (e.mtimeKnown ? std::to_string(e.mtime) : "N") + "|" + (e.isDirectory ? "1" : "0") + "|" +
             (pathValid ? "" : hex(e.path)) + "|" + (nameValid ? "" : hex(e.name)) + "\n";
    }
    return out;
  }
};

void recordDisc(Library& lib, const std::string& catalogue, const std::vector<LibraryEntry>& entries) {
  DiscRecorder recorder(lib);
  ASSERT_TRUE(recorder.begin(catalogue));
  for (const LibraryEntry& entry : entries) recorder.add(entry);
  ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true)) << recorder.problem();
}

constexpr const char* kReadBack =
    "for (row,) in db.execute(\"SELECT id || '|' || hex(path) || '|' || hex(name) || '|' || "
    "coalesce(size, 'N') || '|' || coalesce(mtime, 'N') || '|' || is_dir || '|' || hex(path_bytes) || '|' || "
    "hex(name_bytes) FROM file WHERE disc = 'CD000003.DBF' ORDER BY id\"):\n"
    "    print(row)";

}  // namespace

TEST(FileRowWriter, KeepsTheBytesOfTheFewRowsThatHaveThem) {
  // Batches without bytes of their own go in by a statement that leaves
  // those columns out: a row with bytes in any place of a batch, after
  // such a batch and before one, keeps them.
  constexpr int kBatch = static_cast<int>(FileRowWriter::kBatchRows);
  const std::vector<int> oddRows = {kBatch + 4, 2 * kBatch + 3, 3 * kBatch - 1, 4 * kBatch + 7};
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  const DiscEntries first(3), second(2);
  recordDisc(lib, "CD000001.DBF", first.entries);
  recordDisc(lib, "CD000002.DBF", second.entries);
  const DiscEntries disc(5 * kBatch + 20, true, oddRows);
  recordDisc(lib, "CD000003.DBF", disc.entries);
  EXPECT_EQ(folder.python(kReadBack), disc.expected(6));
}

TEST(FileRowWriter, EveryRowOfEveryBatchShapeReadsBackWithItsId) {
  constexpr int kBatch = static_cast<int>(FileRowWriter::kBatchRows);
  // The first row goes alone with its id; the rest in full batches, and
  // those left at the end in one shorter batch.
  const int counts[] = {1, 2, kBatch, kBatch + 1, kBatch + 2, 2 * kBatch + 1, 3 * kBatch + 17};
  for (const int count : counts)
    for (const bool told : {false, true}) {
      SCOPED_TRACE("a disc of " + std::to_string(count) + " rows" +
                   (told ? ", told when a path repeats" : ""));
      LibraryFolder folder;
      Library lib;
      ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
      // Ids 1 to 5 given, 4 and 5 removed: the next disc's rows start past
      // every id given, not past the last row there is.
      const DiscEntries first(3), second(2);
      recordDisc(lib, "CD000001.DBF", first.entries);
      recordDisc(lib, "CD000002.DBF", second.entries);
      ASSERT_TRUE(lib.removeDisc("CD000002.DBF"));

      const DiscEntries disc(count, told);
      recordDisc(lib, "CD000003.DBF", disc.entries);
      EXPECT_EQ(folder.python(kReadBack), disc.expected(6));
    }
}
