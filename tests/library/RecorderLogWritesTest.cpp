// What a disc costs the library's log: SQLite writes most of a large
// disc's pages to the log before the commit, and a page written so and
// changed afterwards is written again over its frame, after which the
// commit reads back and sums again every frame from that one on. The
// recorder keeps the pages it changes again in the cache (TailPages.h), so
// that each page of the disc goes to the log once.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "SqliteWriteFaults.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"

using namespace library;

namespace {

// A frame of the log: its header, then the page.
constexpr int64_t kLogHeaderBytes = 32;
constexpr int64_t kFrameBytes = 24 + 65536;

}  // namespace

// A disc of `kDirectories` x `kFilesEach` files of long names: past eight
// spans of the name index, so that a run of level 1 writes its pages all
// at once in the middle of the disc, among the rows' and packs' pages, and
// runs of level 0 follow at its end.
class LargeDisc {
 public:
  static constexpr int kDirectories = 3600;
  static constexpr int kFilesEach = 20;

  LargeDisc() {
    const char* const words[] = {"Holiday", "video",   "family", "trip",    "mountains", "summer",
                                 "winter",  "concert", "report", "invoice", "backup",    "letter",
                                 "draft",   "final",   "photos", "beach",   "Berlin",    "Lisbon"};
    std::mt19937 random(11);
    for (int d = 0; d < kDirectories; ++d) {
      paths_.push_back("/Folder " + std::to_string(d / 100) + "/Sub folder " + std::to_string(d));
      for (int f = 0; f < kFilesEach; ++f) {
        std::string name;
        for (int w = 0; w < 3 + static_cast<int>(random() % 4); ++w)
          name += std::string(words[random() % 18]) + ' ';
        names_.push_back(name + std::to_string(d * kFilesEach + f) + ".mp4");
      }
    }
  }

  // Records the disc into `lib` and commits it.
  void record(Library& lib) const {
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000001.DBF"));
    LibraryEntry entry;
    for (size_t i = 0; i < names_.size(); ++i) {
      entry.path = paths_[i / kFilesEach];
      entry.name = names_[i];
      entry.size = i;
      entry.mtime = 1500000000 + static_cast<int64_t>(i);
      recorder.add(entry);
    }
    ASSERT_TRUE(recorder.commitRows(DiscPlace{"E", 0}, true)) << recorder.problem();
  }

 private:
  std::vector<std::string> paths_, names_;
};

TEST(RecorderLogWrites, ALargeDiscWritesEachOfItsPagesToTheLogOnce) {
  LibraryFolder folder;
  const std::string path = folder.libraryPath();
  SqliteWriteFaults counting("LIBRARY.DB-wal", 1 << 30);  // counts the writes, none failing
  Library lib;
  ASSERT_TRUE(lib.openForWriting(path).ok);
  LargeDisc().record(lib);

  const int64_t logBytes = static_cast<int64_t>(fs::file_size(path + "-wal"));
  ASSERT_EQ((logBytes - kLogHeaderBytes) % kFrameBytes, 0);
  const int64_t frames = (logBytes - kLogHeaderBytes) / kFrameBytes;
  ASSERT_GT(frames, 100) << "the disc should take many more pages than SQLite's cache holds";
  // The log's header, then each frame's header and page, once.
  EXPECT_EQ(SqliteWriteFaults::writes(), 1 + 2 * frames);
}

TEST(RecorderLogWrites, ALargeDiscWritesNoStatementJournal) {
  // A statement that may stop part way has SQLite copy each page it
  // changes aside first, 64 KB a page, to a temporary file past the first
  // 64 KB: for the name packs (whose trigger makes each insert two writes)
  // that had been more than the log itself. The disc is rolled back whole
  // when a statement fails, so none needs one.
  LibraryFolder folder;
  SqliteWriteFaults counting("", 1 << 30);
  SqliteWriteFaults::watchKinds(SQLITE_OPEN_SUBJOURNAL);
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  // Counted from the disc's start: a new library's tables are made before.
  const int before = SqliteWriteFaults::writes();
  LargeDisc().record(lib);
  EXPECT_EQ(SqliteWriteFaults::writes() - before, 0);
}
