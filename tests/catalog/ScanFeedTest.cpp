// Directories read ahead by workers reach the catalogue in depth-first order:
// the same records, bytes, progress lines and observer calls whatever the
// count of workers and the window, and a worker's failure reaches the writer
// as the failure of the directory it was reading.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CheckFixture.h"
#include "catalog/CatalogueWriter.h"
#include "catalog/ScanFeed.h"
#include "catalog/ScanObserver.h"
#include "platform/FileFaults.h"

namespace {

using catalog::ScanFeed;

// What a scan tells its observer, one line a call, and whether every call
// came on the thread that started the scan.
class RecordingObserver : public catalog::ScanObserver {
 public:
  void fileFound(const DirectoryEntry& entry) override { note("file " + entry.host()); }
  // A directory comes with its own time and identity (read when it is
  // opened, not in the listing of the directory above).
  void directoryEntered(const DirectoryEntry& entry) override {
    note("enter " + entry.host() + " " + std::to_string(entry.mtime) + " " + std::to_string(entry.id.inode) +
         (entry.date != 0 && entry.described ? "" : " (no date)"));
  }
  void directoryLeft() override { note("leave"); }
  void scanEnded() override { note("end"); }

  std::vector<std::string> calls;
  bool onOtherThread = false;

 private:
  void note(const std::string& call) {
    calls.push_back(call);
    if (std::this_thread::get_id() != thread_) onOtherThread = true;
  }
  std::thread::id thread_ = std::this_thread::get_id();
};

struct ScanResult {
  std::string transcript;
  std::vector<std::string> calls;
  std::vector<std::string> rows;  // FILENAME|PATH, blanks cut
  std::string table, index;       // the files' bytes
  bool observedOnOtherThread = false;
};

std::string trimmed(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The expected scan of `directory` (program path `path`), worked out by a
// plain recursive walk in the order the system hands the names out.
void walk(const fs::path& directory, const std::string& path, ScanResult& want) {
  want.transcript += "\nIndexing " + path;
  for (const std::string& name : directoryOrder(directory)) {
    if (fs::is_directory(fs::symlink_status(directory / name))) {
      if (name[0] == '.') continue;
      struct stat info;
      EXPECT_EQ(stat((directory / name).c_str(), &info), 0);
      want.calls.push_back("enter " + name + " " + std::to_string(info.st_mtime) + " " +
                           std::to_string(info.st_ino));
      walk(directory / name, path + name + "\\", want);
      want.calls.push_back("leave");
      continue;
    }
    want.calls.push_back("file " + name);
    want.rows.push_back(name + "|" + path.substr(2));
  }
}

// The records in breadth-first order, for a tree that must tell the two apart.
std::vector<std::string> breadthFirstRows(const fs::path& root) {
  std::vector<std::string> rows;
  std::deque<std::pair<fs::path, std::string>> queue{{root, "\\"}};
  while (!queue.empty()) {
    const auto [directory, path] = queue.front();
    queue.pop_front();
    for (const std::string& name : directoryOrder(directory)) {
      if (fs::is_directory(fs::symlink_status(directory / name))) {
        if (name[0] != '.') queue.emplace_back(directory / name, path + name + "\\");
      } else {
        rows.push_back(name + "|" + path);
      }
    }
  }
  return rows;
}

class ScanFeedTest : public ::testing::Test {
 protected:
  ScanFeedTest() : fixture_(KorvettOptions()) {
    disc_ = fixture_.disc("E");
    fixture_.setDrive('E', disc_);
    fs::create_directory("DISKINFO");
  }
  ~ScanFeedTest() override {
    ScanFeed::setDefaultOptions(ScanFeed::Options());
    clearFileFaults();
  }

  // A tree whose depth-first order is neither the order of its directories'
  // names nor breadth-first: files and directories side by side at every
  // level, one large directory (slow to read) among small ones, each of
  // those with a directory of its own, and a "." directory left out.
  void makeTree() {
    for (int i = 0; i < 3; ++i) writeFile(disc_ / ("R" + std::to_string(i) + ".TXT"), "r");
    // An old directory: its time is its own, not the scan's.
    writeFile(disc_ / "OLD" / "O.TXT");
    setLocalTime(disc_ / "OLD", 1994, 3, 15, 12, 34, 56);
    for (int i = 0; i < 600; ++i) writeFile(disc_ / "BIG" / ("B" + std::to_string(i) + ".DAT"));
    writeFile(disc_ / "BIG" / "INNER" / "DEEPER" / "LAST.TXT", "deep");
    for (int d = 0; d < 8; ++d) {
      const fs::path small = disc_ / ("S" + std::to_string(d));
      writeFile(small / "A.TXT", "a");
      writeFile(small / "SUB" / ("C" + std::to_string(d) + ".TXT"), "c");
      if (d % 3 == 0) fs::create_directories(small / "EMPTY");
    }
    writeFile(disc_ / ".HIDDEN" / "SKIPPED.TXT", "s");
    // Directories that end exactly where a batch's room does (a directory's
    // first batch has room for 32 entries), and one entry after it.
    for (int count : {32, 33, 64}) {
      for (int i = 0; i < count; ++i)
        writeFile(disc_ / ("EDGE" + std::to_string(count)) / ("E" + std::to_string(i) + ".TXT"));
    }
  }

  // One catalogue written by the writer itself, observed.
  ScanResult scan() {
    ScanResult result;
    resetConsoleForTest();
    TranscriptSink sink([&result](const std::string& text) { result.transcript += text; }, false);
    setConsoleSink(&sink);
    theTextWin.clear();
    RecordingObserver observer;
    {
      catalog::CatalogueWriter writer;
      writer.setObserver(&observer);
      EXPECT_NO_THROW(writer.catalogueDisc("DISKINFO\\CD000001.DBF", 'E'));
    }
    flushConsole();
    setConsoleSink(nullptr);
    result.calls = observer.calls;
    result.observedOnOtherThread = observer.onOtherThread;
    for (const std::string& row : tableRows("DISKINFO\\CD000001.DBF", {"FILENAME", "PATH"})) {
      const size_t bar = row.find('|');
      result.rows.push_back(trimmed(row.substr(0, bar)) + "|" + trimmed(row.substr(bar + 1)));
    }
    result.table = fileText("DISKINFO/CD000001.DBF");
    result.index = fileText("DISKINFO/CD000001.CDX");
    return result;
  }

  CheckFixture fixture_;
  fs::path disc_;
};

struct FeedCase {
  const char* what;
  ScanFeed::Options options;
};

const FeedCase kFeeds[] = {
    {"the writer alone", {0, 4096, 256}},
    {"one worker", {1, 4096, 256}},
    {"two workers", {2, 4096, 256}},
    {"four workers, a batch an entry", {4, 1 << 20, 1}},
    {"four workers, a window of one entry", {4, 1, 1}},
    {"two workers, no window at all", {2, 0, 3}},
    {"as many workers as processors", ScanFeed::Options()},
};

TEST_F(ScanFeedTest, EveryFeedGivesTheDepthFirstCatalogue) {
  makeTree();
  ScanResult want;
  walk(disc_, "E:\\", want);
  want.calls.push_back("end");  // once, after the last entry
  ASSERT_NE(want.rows, breadthFirstRows(disc_));
  std::string firstTable, firstIndex;
  for (const FeedCase& feed : kFeeds) {
    // A race shows only now and then: every feed scans twice.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(std::string(feed.what) + ", round " + std::to_string(round));
      ScanFeed::setDefaultOptions(feed.options);
      const ScanResult got = scan();
      EXPECT_EQ(got.transcript, want.transcript);
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_EQ(got.calls, want.calls);
      EXPECT_FALSE(got.observedOnOtherThread);
      if (firstTable.empty()) {
        firstTable = got.table;
        firstIndex = got.index;
      }
      // Byte for byte: the table and its index do not depend on the feed.
      EXPECT_TRUE(got.table == firstTable);
      EXPECT_TRUE(got.index == firstIndex);
    }
  }
}

// The batches the writer is done with are filled again: each entry still
// comes whole, with names of every length one after another in the same
// items, and a "." directory (not entered) never takes the directory that an
// item held before.
TEST_F(ScanFeedTest, BatchesFilledAgainCarryEachEntryWhole) {
  for (int d = 0; d < 12; ++d) {
    const fs::path directory = disc_ / ("D" + std::to_string(d));
    for (int f = 0; f < 5; ++f) {
      // Short names and names of 40 to 70 bytes, in turn.
      const int length = (d + f) % 2 ? 1 + (d * 7 + f) % 12 : 40 + (d * 3 + f) % 30;
      writeFile(directory /
                (std::string(static_cast<size_t>(length), static_cast<char>('A' + f)) + std::to_string(d)));
    }
    writeFile(directory / "SUB" / "F.TXT");
    writeFile(directory / ".DOT" / "SKIPPED.TXT");
    fs::create_directories(directory / ".NONE");
  }
  ScanResult want;
  walk(disc_, "E:\\", want);
  want.calls.push_back("end");
  // FILENAME holds the first 12 characters.
  for (std::string& row : want.rows) {
    const size_t bar = row.find('|');
    if (bar > 12) row.erase(12, bar - 12);
  }
  const FeedCase kSmallBatches[] = {
      {"the writer alone", {0, 4096, 256}},
      {"two workers, a batch an entry, a small window", {2, 4, 1}},
      {"one worker, batches of two", {1, 16, 2}},
      {"two workers, no window at all", {2, 0, 3}},
  };
  for (const FeedCase& feed : kSmallBatches) {
    SCOPED_TRACE(feed.what);
    ScanFeed::setDefaultOptions(feed.options);
    const ScanResult got = scan();
    EXPECT_EQ(got.transcript, want.transcript);
    EXPECT_EQ(got.rows, want.rows);
    EXPECT_EQ(got.calls, want.calls);
  }
}

// Waits until every injected fault has fired (on a worker, as the writer has
// not come to the directory yet); false after ten seconds.
bool faultsFired() {
  for (int i = 0; i < 10000 && waitingFileFaults() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return waitingFileFaults() == 0;
}

struct WorkerFault {
  const char* what;
  FileOperation operation;
  int nth;
  int errorNumber;
  bool entered;
};

// A directory a worker fails to open or read: the writer gets what was read
// of it before the failure, then the failure, never an end that looks whole.
TEST_F(ScanFeedTest, AWorkerThatFailsEndsItsDirectoryWithTheFailure) {
  for (int i = 0; i < 6; ++i) writeFile(disc_ / "DOCS" / ("F" + std::to_string(i) + ".TXT"));
  writeFile(disc_ / "ROOT.TXT");
  const WorkerFault kFaults[] = {
      {"no descriptor left to open it", FileOperation::OpenDirectory, 1, EMFILE, false},
      {"no memory to open it", FileOperation::OpenDirectory, 1, ENOMEM, false},
      {"a read failing part-way", FileOperation::ReadDirectory, 5, EIO, true},
  };
  for (const WorkerFault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    injectFileFault(fault.operation, fault.nth, fault.errorNumber, "/DOCS");
    ScanFeed feed(ScanFeed::Options{2, 4096, 2});
    const std::shared_ptr<ScanFeed::Directory> root = feed.start(RWCString("E:\\*.*"));
    ASSERT_EQ(feed.workers(), 2);
    ASSERT_TRUE(feed.open(*root).entered);
    ASSERT_TRUE(faultsFired());
    std::shared_ptr<ScanFeed::Directory> docs;
    ScanFeed::Batch batch;
    while (feed.next(*root, batch)) {
      for (const ScanFeed::Item& item : batch) {
        if (item.entry.host() == "DOCS") docs = item.below;
      }
    }
    EXPECT_FALSE(feed.failure(*root).failed());
    ASSERT_TRUE(docs);
    const ScanFeed::Opening opening = feed.open(*docs);
    EXPECT_EQ(opening.entered, fault.entered);
    size_t entries = 0;
    while (feed.next(*docs, batch)) entries += batch.size();
    EXPECT_LT(entries, 6u);
    EXPECT_EQ(feed.failure(*docs).errorNumber, fault.errorNumber);
  }
}

// Waits until `count` operations wait on a hold; false after ten seconds.
bool operationsHeld(int count) {
  for (int i = 0; i < 10000 && heldFileOperations() < count; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return heldFileOperations() == count;
}

struct WriterWake {
  const char* what;
  size_t wakeEntries;
  std::chrono::milliseconds longestWait;
  bool alphaFails;
  // Whether ZULU's worker is still held when the writer has ALPHA's
  // entries: the writer went on at the mark rather than at the reading's end.
  bool zuluStillHeld;
};

// A writer that caught up with the workers waits for ALPHA (its worker held
// at the opening): it goes on once the workers are the mark ahead although
// ZULU's worker is still reading, or, with a mark not reached, once no
// worker reads any more or once it waited its longest (a slow drive); a
// directory whose worker failed still reaches it as a failure, never a hang.
TEST_F(ScanFeedTest, ACaughtUpWriterGoesOnAtTheMarkOrAtTheReadingsEnd) {
  for (int i = 0; i < 4; ++i) writeFile(disc_ / "ALPHA" / ("F" + std::to_string(i) + ".TXT"));
  writeFile(disc_ / "ZULU" / "LAST.TXT");
  const WriterWake kWakes[] = {
      {"the mark reached", 2, std::chrono::seconds(20), false, true},
      {"a mark not reached", 1024, std::chrono::seconds(20), false, false},
      {"the worker failing, a mark not reached", 1024, std::chrono::seconds(20), true, false},
      {"a mark not reached for the writer's longest wait", 1024, std::chrono::milliseconds(10), false, true},
  };
  for (const WriterWake& wake : kWakes) {
    SCOPED_TRACE(wake.what);
    holdFileOperations(FileOperation::OpenDirectory, "/ALPHA");
    holdFileOperations(FileOperation::OpenDirectory, "/ZULU");
    if (wake.alphaFails) injectFileFault(FileOperation::OpenDirectory, 1, EIO, "/ALPHA");
    ScanFeed feed(ScanFeed::Options{2, 4096, 256, wake.wakeEntries, wake.longestWait});
    const std::shared_ptr<ScanFeed::Directory> root = feed.start(RWCString("E:\\*.*"));
    ASSERT_EQ(feed.workers(), 2);
    ASSERT_TRUE(feed.open(*root).entered);
    std::shared_ptr<ScanFeed::Directory> alpha, zulu;
    ScanFeed::Batch batch;
    while (feed.next(*root, batch)) {
      for (const ScanFeed::Item& item : batch) (item.entry.host() == "ALPHA" ? alpha : zulu) = item.below;
    }
    ASSERT_TRUE(alpha && zulu);
    // Each worker holds one of the two.
    ASSERT_TRUE(operationsHeld(2));
    // ALPHA goes on once the writer waits for it; ZULU only after it, when
    // the writer cannot go on without it.
    std::thread releaser([&wake] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      releaseFileOperations("/ALPHA");
      if (wake.zuluStillHeld) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      releaseFileOperations("/ZULU");
    });
    const ScanFeed::Opening opening = feed.open(*alpha);
    size_t entries = 0;
    while (feed.next(*alpha, batch)) entries += batch.size();
    const int heldAfterAlpha = heldFileOperations();
    releaser.join();
    releaseFileOperations();
    EXPECT_EQ(heldAfterAlpha, wake.zuluStillHeld ? 1 : 0);
    EXPECT_EQ(opening.entered, !wake.alphaFails);
    EXPECT_EQ(entries, wake.alphaFails ? 0u : 4u);
    EXPECT_EQ(feed.failure(*alpha).errorNumber, wake.alphaFails ? EIO : 0);
    ASSERT_TRUE(feed.open(*zulu).entered);
    entries = 0;
    while (feed.next(*zulu, batch)) entries += batch.size();
    EXPECT_EQ(entries, 1u);
    EXPECT_FALSE(feed.failure(*zulu).failed());
  }
}

// The workers end as soon as every directory is read, not with the feed:
// the writer, still to take every entry, then finds them gone.
TEST_F(ScanFeedTest, WorkersEndOnceEveryDirectoryIsRead) {
  for (int d = 0; d < 30; ++d) writeFile(disc_ / ("D" + std::to_string(d)) / "SUB" / "F.TXT");
  ScanFeed feed(ScanFeed::Options{2, 1 << 20, 256});  // the root in one batch
  const std::shared_ptr<ScanFeed::Directory> root = feed.start(RWCString("E:\\*.*"));
  ASSERT_EQ(feed.workers(), 2);
  for (int i = 0; i < 10000 && feed.workersRunning() > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(feed.workersRunning(), 0);
  // All of it was read: the writer takes every entry in depth-first order.
  std::vector<std::string> names;
  std::function<void(ScanFeed::Directory&)> take = [&](ScanFeed::Directory& directory) {
    ASSERT_TRUE(feed.open(directory).entered);
    ScanFeed::Batch batch;
    while (feed.next(directory, batch)) {
      for (const ScanFeed::Item& item : batch) {
        names.push_back(item.entry.host());
        if (item.below) take(*item.below);
      }
    }
    EXPECT_FALSE(feed.failure(directory).failed());
  };
  take(*root);
  EXPECT_EQ(names.size(), 30u * 3);
}

// The room kept for batches and searches to come may be given back while
// the scan is still going (the check gives it back once the scan is done):
// nothing read is lost, the rest is read into new room.
TEST_F(ScanFeedTest, RoomGivenBackPartWayLosesNothing) {
  for (int d = 0; d < 30; ++d) {
    for (int f = 0; f < 3; ++f)
      writeFile(disc_ / ("D" + std::to_string(d)) / ("F" + std::to_string(f) + ".TXT"));
  }
  ScanFeed feed(ScanFeed::Options{2, 8, 2});
  const std::shared_ptr<ScanFeed::Directory> root = feed.start(RWCString("E:\\*.*"));
  size_t files = 0;
  size_t directories = 0;
  std::function<void(ScanFeed::Directory&)> take = [&](ScanFeed::Directory& directory) {
    ASSERT_TRUE(feed.open(directory).entered);
    ScanFeed::Batch batch;
    while (feed.next(directory, batch)) {
      for (const ScanFeed::Item& item : batch) {
        if (item.below) {
          if (++directories % 7 == 0) feed.releaseRoom();
          take(*item.below);
        } else {
          ++files;
        }
      }
    }
    EXPECT_FALSE(feed.failure(directory).failed());
  };
  take(*root);
  feed.releaseRoom();
  EXPECT_EQ(directories, 30u);
  EXPECT_EQ(files, 90u);
}

// A scan left part-way (the writer gave up) stops its workers, also those
// waiting for room in the window, and leaves nothing running.
TEST_F(ScanFeedTest, AScanLeftPartWayStopsItsWorkers) {
  for (int d = 0; d < 40; ++d) writeFile(disc_ / ("D" + std::to_string(d)) / "F.TXT");
  for (size_t window : {size_t(0), size_t(1), size_t(1) << 20}) {
    ScanFeed feed(ScanFeed::Options{4, window, 1});
    const std::shared_ptr<ScanFeed::Directory> root = feed.start(RWCString("E:\\*.*"));
    ScanFeed::Batch batch;
    ASSERT_TRUE(feed.next(*root, batch));
    ASSERT_EQ(batch.size(), 1u);
    if (batch[0].below) feed.open(*batch[0].below);
  }
}

}  // namespace
