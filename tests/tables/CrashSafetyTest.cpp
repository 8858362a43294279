// A process appending to a table is killed with SIGKILL at random moments.
// Each time the table must open, hold exactly the records appended before
// (in order, possibly without the last few), its header must never count
// more records than the file holds, and its tag must hold exactly their keys.
// A process packing a large table with marked records is killed likewise:
// the table must hold either every record as it was or exactly the unmarked
// ones, never a mix or a record twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "TableTestSupport.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Table.h"

extern char** environ;

using namespace tabletest;

namespace {

// Runs the helper with `args` and kills it after `delayMs`; a negative delay
// lets it finish, and then it must succeed. Returns false when it could not
// be started.
bool runHelper(const std::vector<std::string>& args, int delayMs) {
  std::vector<const char*> argv{TABLE_APPENDER};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, TABLE_APPENDER, nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
    return false;
  if (delayMs >= 0) {
    usleep(static_cast<useconds_t>(delayMs) * 1000);
    kill(pid, SIGKILL);
  }
  int status;
  waitpid(pid, &status, 0);
  return delayMs >= 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Runs the appender for records first.. and kills it after `delayMs`.
bool runAppender(const std::string& path, long first, long count, int delayMs) {
  return runHelper({path, std::to_string(first), std::to_string(count)}, delayMs);
}

// The header's record count against the records the file holds.
void expectHeaderWithinFile(const std::string& path) {
  std::string bytes = readFile(path);
  ASSERT_GE(bytes.size(), 32u);
  auto u16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
  };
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
    ASSERT_EQ(data.open(rc.context, path.c_str()), 0)
        << (rc.reporter.reports.empty() ? "" : rc.reporter.reports[0]);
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

// A new table whose tag is built when it is closed, killed while records are
// appended or while the tag is built: the table left must open with a tag
// that holds exactly its records' keys (the index-update mark makes the open
// rebuild it).
TEST(CrashSafetyTest, KilledBuildsAtCloseLeaveATrueTag) {
  TempDir dir;
  std::string path = dir.file("ATCLOSE.DBF");
  std::mt19937 random(20261215);
  int opened = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (const char* extension : {".DBF", ".CDX"}) std::filesystem::remove(dir.file("ATCLOSE") + extension);
    int delay = std::uniform_int_distribution<int>(20, 600)(random);
    ASSERT_TRUE(runHelper({path, "0", "300000", "atclose"}, delay));
    if (!std::filesystem::exists(path)) continue;  // killed before the table was made
    expectHeaderWithinFile(path);
    RecordingContext rc;
    Data4 data;
    ASSERT_EQ(data.open(rc.context, path.c_str()), 0)
        << (rc.reporter.reports.empty() ? "" : rc.reporter.reports[0]);
    ++opened;
    const long count = data.recCount();
    engine::CdxTag& tag = data.table()->index()->tag(0);
    engine::EngineError error;
    EXPECT_TRUE(tag.verify(error));
    engine::CdxEntry entry;
    long walked = 0;
    for (bool more = tag.first(entry, error); more; more = tag.next(entry, error)) {
      char want[32];
      std::snprintf(want, sizeof want, "F%07ld    ", walked);
      ASSERT_EQ(entry.key, want);
      ASSERT_EQ(entry.recNo, static_cast<uint32_t>(++walked));
    }
    EXPECT_EQ(walked, count);
    EXPECT_EQ(data.close(), 0);
    EXPECT_TRUE(rc.reporter.reports.empty());
  }
  EXPECT_GT(opened, 0);
}

// The packed table: records 0.. of the appender, every k with k % 3 == 1
// marked for deletion.
constexpr long kPackRecords = 200000;
bool markedForPack(long k) { return k % 3 == 1; }

// The table holds either all kPackRecords records with their marks, or
// exactly the unmarked ones, in order; its tag holds exactly their keys.
// Gives whether the pack had taken place.
void expectBeforeOrAfterPack(const std::string& path, bool& packed) {
  expectHeaderWithinFile(path);
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, path.c_str()), 0)
      << (rc.reporter.reports.empty() ? "" : rc.reporter.reports[0]);
  EXPECT_FALSE(std::filesystem::exists(path + "~")) << "the copy of an interrupted pack is left";
  long unmarked = 0;
  for (long k = 0; k < kPackRecords; ++k) unmarked += markedForPack(k) ? 0 : 1;
  const long count = data.recCount();
  ASSERT_TRUE(count == kPackRecords || count == unmarked) << count << " records";
  packed = count == unmarked;
  Field4 size;
  size.init(data, "SIZE");
  std::vector<long> ks;
  long k = 0;
  for (int moved = data.top(); moved == 0; moved = data.skip(1), ++k) {
    while (packed && markedForPack(k)) ++k;
    ASSERT_EQ(size.intValue(), k) << "record " << data.recNo();
    ASSERT_EQ(data.deleted() != 0, !packed && markedForPack(k)) << "record " << data.recNo();
    ks.push_back(k);
  }
  ASSERT_EQ(static_cast<long>(ks.size()), count);
  engine::CdxTag& tag = data.table()->index()->tag(0);
  engine::EngineError error;
  EXPECT_TRUE(tag.verify(error));
  engine::CdxEntry entry;
  size_t walked = 0;
  for (bool more = tag.first(entry, error); more; more = tag.next(entry, error), ++walked) {
    ASSERT_LT(walked, ks.size());
    char want[32];
    std::snprintf(want, sizeof want, "F%07ld    ", ks[walked]);
    ASSERT_EQ(entry.key, want);
    ASSERT_EQ(entry.recNo, static_cast<uint32_t>(walked + 1));
  }
  EXPECT_EQ(walked, ks.size());
  EXPECT_EQ(data.close(), 0);
  EXPECT_TRUE(rc.reporter.reports.empty());
}

TEST(CrashSafetyTest, KilledPacksLeaveTheTableBeforeOrAfter) {
  TempDir master;
  const std::string source = master.file("PACK.DBF");
  ASSERT_TRUE(runHelper({source, "0", std::to_string(kPackRecords), "marked"}, -1));
  TempDir dir;
  const std::string path = dir.file("PACK.DBF");
  auto restore = [&] {
    for (const char* name : {"PACK.DBF", "PACK.CDX"})
      std::filesystem::copy_file(master.file(name), dir.file(name),
                                 std::filesystem::copy_options::overwrite_existing);
  };
  // One pack left to finish gives the time over which the kills are spread.
  restore();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(runHelper({path, "pack"}, -1));
  const int packMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
          .count());
  bool packed = false;
  expectBeforeOrAfterPack(path, packed);
  EXPECT_TRUE(packed);

  std::mt19937 random(20261215);
  const int rounds = 8;
  for (int round = 0; round < rounds; ++round) {
    const int delay =
        std::uniform_int_distribution<int>(packMs * round / rounds, packMs * (round + 1) / rounds)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " of " +
                 std::to_string(packMs) + " ms");
    restore();
    ASSERT_TRUE(runHelper({path, "pack"}, delay));
    expectBeforeOrAfterPack(path, packed);
  }
}

}  // namespace
