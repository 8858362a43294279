// A process appending to a table is killed with SIGKILL at random moments.
// Each time the table must open, hold exactly the records appended before
// (in order, possibly without the last few), its header must never count
// more records than the file holds, and its tag must hold exactly their keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "TableTestSupport.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Table.h"

extern char** environ;

using namespace tabletest;

namespace {

// Runs the appender for records first.. and kills it after `delayMs`.
// Returns false when it could not be started.
// A negative delay lets the appender finish.
bool runAppender(const std::string& path, long first, long count, int delayMs) {
  std::string firstText = std::to_string(first);
  std::string countText = std::to_string(count);
  const char* argv[] = {TABLE_APPENDER, path.c_str(), firstText.c_str(), countText.c_str(), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, TABLE_APPENDER, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  if (delayMs >= 0) {
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(pid, SIGKILL);
  }
  int status;
  waitpid(pid, &status, 0);
  return delayMs >= 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The header's record count against the records the file holds.
void expectHeaderWithinFile(const std::string& path) {
  std::string bytes = readFile(path);
  ASSERT_GE(bytes.size(), 32u);
  auto u16 = [&](size_t at) { return static_cast<size_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8)); };
  size_t count = u16(4) | (u16(6) << 16);
  size_t held = (bytes.size() - u16(8)) / u16(10);
  EXPECT_LE(count, held);
}

TEST(CrashSafetyTest, KilledAppendsLeaveAnOpenableTrueTable) {
  TempDir dir;
  std::string path = dir.file("CRASH.DBF");
  std::mt19937 random(20261214);
  long kept = 0;
  ASSERT_TRUE(runAppender(path, 0, 0, -1));  // the empty table with its tag
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int delay = std::uniform_int_distribution<int>(15, 250)(random);
    ASSERT_TRUE(runAppender(path, kept, 400000, delay));
    expectHeaderWithinFile(path);
    RecordingContext rc;
    Data4 data;
    ASSERT_EQ(data.open(rc.context, path.c_str()), 0) << (rc.reporter.reports.empty() ? "" : rc.reporter.reports[0]);
    long count = data.recCount();
    EXPECT_GE(count, kept);  // what survived one kill survives the next
    Field4 size;
    size.init(data, "SIZE");
    for (long recNo = 1; recNo <= count; ++recNo) {
      data.go(recNo);
      ASSERT_EQ(size.intValue(), recNo - 1) << "record " << recNo;
    }
    engine::CdxTag& tag = data.table()->index()->tag(0);
    engine::EngineError error;
    EXPECT_TRUE(tag.verify(error));
    engine::CdxEntry entry;
    long walked = 0;
    for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
      ++walked;
      char want[32];
      std::snprintf(want, sizeof want, "F%07ld    ", walked - 1);
      ASSERT_EQ(entry.key, want);
      ASSERT_EQ(entry.recNo, static_cast<uint32_t>(walked));
    }
    EXPECT_EQ(walked, count);
    EXPECT_EQ(data.close(), 0);
    EXPECT_TRUE(rc.reporter.reports.empty());
    kept = count;
  }
  EXPECT_GT(kept, 0);
}

}  // namespace
