// The dump tool against the sample tables, with an independent reader as the
// judge of the tag order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "TableDump.h"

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

}  // namespace
