// The dump tool against the sample tables, with an independent reader as the
// judge of the tag order.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "TableDump.h"
#include "TempFolder.h"
#include "tables/engine/DbfFile.h"

namespace {

const std::string kSamples = std::string(QUENNET_FIXTURE_DIR) + "/xbase/";

// The record numbers of a dump's record lines, in the order shown.
std::vector<int> shownRecordNumbers(const std::string& dump) {
  std::vector<int> numbers;
  std::istringstream lines(dump.substr(dump.find("\nrecno") + 1));
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) numbers.push_back(std::stoi(line.substr(0, 5)));
  return numbers;
}

TEST(DbfDumpTest, TagOrderAgreesWithAnIndependentReader) {
  for (const char* table : {"CD000041", "CD000042", "CD000100"}) {
    SCOPED_TRACE(table);
    std::ostringstream dump;
    std::string error;
    ASSERT_TRUE(dumpTable({kSamples + table + ".DBF", "FILENAME"}, dump, error)) << error;
    const std::string perl = commandOutput("perl -MXBase -e '$t = XBase->new(\"" + kSamples + table +
                                           ".DBF\") or die;"
                                           " $c = $t->prepare_select_with_index([\"" +
                                           kSamples + table +
                                           ".CDX\", \"FILENAME\"]) or die;"
                                           " while (@r = $c->fetch) { print $c->last_fetched, \"\\n\" }'");
    std::string ours;
    for (int number : shownRecordNumbers(dump.str())) ours += std::to_string(number - 1) + "\n";
    EXPECT_EQ(ours, perl);
  }
}

TEST(DbfDumpTest, RecordOrderFieldsAndFailures) {
  std::ostringstream dump;
  std::string error;
  ASSERT_TRUE(dumpTable({kSamples + "LOGNUM.DBF", ""}, dump, error)) << error;
  const std::string text = dump.str();
  EXPECT_NE(text.find("LOGNUM.DBF: 12 records\nNAME       C  10\nACTIVE     L   1\nDISKNUM    N   3 0\n"),
            std::string::npos);
  EXPECT_NE(text.find("tag NAMEUNIQ: NAME UNIQUE\n"), std::string::npos);
  EXPECT_NE(text.find("    8* ETA        T   7"), std::string::npos);  // marked deleted
  EXPECT_EQ(shownRecordNumbers(text), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

  std::ostringstream ignored;
  EXPECT_FALSE(dumpTable({kSamples + "LOGNUM.DBF", "NOSUCHTAG"}, ignored, error));
  EXPECT_EQ(error, "the index has no tag NOSUCHTAG");
  EXPECT_FALSE(dumpTable({kSamples + "MISSING.DBF", ""}, ignored, error));
  EXPECT_EQ(companionPath("dir.x/cd1.dbf", ".CDX"), "dir.x/cd1.cdx");
  EXPECT_EQ(companionPath("DIR/CD1.DBF", ".FPT"), "DIR/CD1.FPT");
}

// Dumps `table` in a child process that cannot write to it: when the tests
// run as root (whom permission bits do not stop), the child first becomes
// the unprivileged user 65534. The child's exit status: 0 dumped, 1 the dump
// failed, 2 the privileges could not be dropped.
int dumpWithoutWriteAccess(const std::string& table) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    std::ostringstream dump;
    std::string error;
    _exit(dumpTable({table, ""}, dump, error) && dump.str().find("(unreadable)") == std::string::npos ? 0
                                                                                                      : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(DbfDumpTest, ReadsATableWithMemosOnReadOnlyStorage) {
  TempFolder folder("quennet-dump");
  for (const char* extension : {".DBF", ".FPT", ".CDX"}) {
    const std::string name = std::string("CTL_CDNDX") + extension;
    std::filesystem::copy_file(kSamples + name, folder.file(name));
    ASSERT_EQ(chmod(folder.file(name).c_str(), 0444), 0) << name;
  }
  ASSERT_EQ(chmod(folder.string().c_str(), 0555), 0);
  const int status = dumpWithoutWriteAccess(folder.file("CTL_CDNDX.DBF"));
  chmod(folder.string().c_str(), 0755);  // so that the folder can be removed
  EXPECT_NE(status, 2) << "the child could not give up root's privileges";
  EXPECT_EQ(status, 0) << "the dump failed without write access to the table";
}

// A pointer that is not a whole number names no memo: the dump shows the
// record's memo as unreadable, as the engine refuses it, rather than reading
// the number's first digits.
TEST(DbfDumpTest, AMemoPointerThatIsNotANumberIsUnreadable) {
  TempFolder folder("quennet-dump");
  for (const char* extension : {".DBF", ".FPT", ".CDX"}) {
    const std::string name = std::string("CTL_CDNDX") + extension;
    std::filesystem::copy_file(kSamples + name, folder.file(name));
  }
  const std::string table = folder.file("CTL_CDNDX.DBF");
  {
    engine::EngineError error;
    int errnoValue = 0;
    std::unique_ptr<engine::DbfFile> dbf = engine::DbfFile::open(table, table, error, &errnoValue);
    ASSERT_TRUE(dbf) << errnoValue;
    std::vector<char> record(dbf->recordLength());
    ASSERT_TRUE(dbf->read(3, record.data(), error));
    const engine::DbfField& memo = dbf->fields()[1];
    ASSERT_EQ(memo.name, "ROOTDIR");
    std::memcpy(record.data() + memo.offset, "      8ab ", memo.length);
    ASSERT_TRUE(dbf->write(3, record.data(), error));
    ASSERT_TRUE(dbf->finish(error));
  }
  std::ostringstream dump;
  std::string error;
  ASSERT_TRUE(dumpTable({table, ""}, dump, error)) << error;
  EXPECT_NE(dump.str().find("    3  CD000002.DBF (unreadable)\n"), std::string::npos) << dump.str();
}

}  // namespace
