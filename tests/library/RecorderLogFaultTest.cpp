// A disc recorded while a write of the library's log fails: SQLite may end
// the transaction at any of its statements, the recorder's reads included
// (a read may write a page out to make room for the one it reads). The
// disc is then recorded whole or not at all, never in part, and the
// library opens with everything else as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "SqliteWriteFaults.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/Sqlite.h"

using namespace library;

namespace {

// Enough rows that SQLite writes pages to the log long before the commit,
// and that the pages kept in the cache (TailPages.h) are read several times.
constexpr int kDirectories = 32;
constexpr int kFilesEach = 250;

struct Disc {
  std::vector<std::string> paths;
  std::vector<std::string> names;
  std::vector<LibraryEntry> entries;
};

Disc makeDisc() {
  Disc disc;
  disc.paths.reserve(kDirectories);
  disc.names.reserve(kDirectories * (kFilesEach + 1));
  for (int d = 0; d < kDirectories; ++d) {
    disc.paths.push_back("/Archive of the summer holidays/Folder " + std::to_string(d));
    disc.names.push_back("Folder " + std::to_string(d));
    for (int f = 0; f < kFilesEach; ++f)
      disc.names.push_back("Holiday video " + std::to_string(d) + " from the mountain trip part " +
                           std::to_string(f * 7919 % 10007) + ".mp4");
  }
  size_t name = 0;
  for (int d = 0; d < kDirectories; ++d) {
    LibraryEntry directory;
    directory.path = "/Archive of the summer holidays";
    directory.name = disc.names[name++];
    directory.isDirectory = true;
    disc.entries.push_back(directory);
    for (int f = 0; f < kFilesEach; ++f) {
      LibraryEntry file;
      file.path = disc.paths[d];
      file.name = disc.names[name++];
      file.size = static_cast<uint64_t>(f) * 1000;
      file.mtime = 1500000000 + f;
      disc.entries.push_back(file);
    }
  }
  return disc;
}

// Records `disc` as CD000002.DBF in the library at `path`, which holds
// CD000001.DBF already; true when it was committed.
bool recordSecondDisc(const std::string& path, const Disc& disc) {
  Library lib;
  if (!lib.openForWriting(path).ok) return false;
  // A cache of a few pages: reads, too, then write pages out to make room,
  // and the failing write lands in every kind of statement the recording
  // runs.
  if (!lib.database().execute("PRAGMA cache_size = 8")) return false;
  DiscRecorder recorder(lib);
  if (!recorder.begin("CD000002.DBF")) return false;
  for (const LibraryEntry& entry : disc.entries) recorder.add(entry);
  return recorder.commitRows(DiscPlace{"E", 0}, true);
}

}  // namespace

TEST(RecorderLogFaults, AFailingWriteAnywhereLeavesTheDiscWholeOrAbsent) {
  LibraryFolder folder;
  const std::string path = folder.libraryPath();
  const Disc disc = makeDisc();
  const int rows = static_cast<int>(disc.entries.size());
  const auto freshLibrary = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
    Library lib;
    ASSERT_TRUE(lib.openForWriting(path).ok);
    DiscRecorder first(lib);
    ASSERT_TRUE(first.begin("CD000001.DBF"));
    first.add(disc.entries[1]);
    ASSERT_TRUE(first.commitRows(DiscPlace{"E", 0}, true));
  };
  // What the library holds of each disc: its file rows, the rows its packs
  // hold, and its disc row's count of files; then whether it holds together.
  const auto readBack = [&] {
    Database db;
    if (db.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) return std::string("(does not open)");
    std::string held;
    for (const char* sql : {"SELECT count(*) FROM file WHERE disc = ?1",
                            "SELECT coalesce(sum(rows), 0) FROM name_pack WHERE disc = ?1",
                            "SELECT coalesce(sum(files), 0) FROM disc WHERE catalogue = ?1"}) {
      for (const char* catalogue : {"CD000001.DBF", "CD000002.DBF"}) {
        Statement count = db.prepare(sql);
        count.bind(1, std::string_view(catalogue));
        held += count.step() ? std::to_string(count.integer(0)) + " " : "? ";
      }
    }
    Statement check = db.prepare("PRAGMA integrity_check");
    return held + (check.step() ? std::string(check.text(0)) : "?");
  };
  const std::string all = std::to_string(rows);
  const std::string whole =
      "1 " + all + " 1 " + all + " 1 " + std::to_string(kDirectories * kFilesEach) + " ok";
  const std::string absent = "1 0 1 0 1 0 ok";

  freshLibrary();
  int writes = 0;
  {
    SqliteWriteFaults counting("LIBRARY.DB-wal", 1 << 30);
    ASSERT_TRUE(recordSecondDisc(path, disc));
    writes = SqliteWriteFaults::writes();
  }
  ASSERT_EQ(readBack(), whole);
  ASSERT_GT(writes, 40) << "the recording should write pages to the log before its commit";

  // One write failing, each in turn; and every write failing from a few
  // places on.
  struct Fault {
    int first;
    int failing;
  };
  std::vector<Fault> faults;
  for (int nth = 1; nth <= writes; ++nth) faults.push_back({nth, 1});
  for (int nth : {1, writes / 3, writes * 2 / 3, writes}) faults.push_back({nth, 1 << 30});
  for (const Fault& fault : faults) {
    SCOPED_TRACE("write " + std::to_string(fault.first) + " of " + std::to_string(writes) + " failing" +
                 (fault.failing > 1 ? " and every one after it" : ""));
    freshLibrary();
    bool committed = false;
    {
      SqliteWriteFaults failing("LIBRARY.DB-wal", fault.first, fault.failing);
      committed = recordSecondDisc(path, disc);
      EXPECT_GT(SqliteWriteFaults::failed(), 0);
    }
    EXPECT_EQ(readBack(), committed ? whole : absent);
  }
}
