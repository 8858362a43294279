// Drives found through the data directory's drive file: a directory named
// there is searched like one named by the environment, the environment wins
// over the file, and the file is read afresh for every drive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CheckFixture.h"

namespace {

KorvettOptions drives(std::vector<DrivePosition> list) {
  KorvettOptions options;
  options.positions = std::move(list);
  return options;
}

std::string listedCatalogue(const char* name) {
  const std::vector<std::string> rows = tableRows(name, {"FILENAME"});
  std::string all;
  for (const std::string& row : rows) all += row.substr(0, row.find_last_not_of(' ') + 1) + ";";
  return all;
}

}  // namespace

TEST(DriveFileCheckTest, FileNamesTheDriveAndTheEnvironmentWins) {
  CheckFixture fixture(drives({{'E', 0}, {'F', 0}, {'G', 0}}));
  writeFile(fixture.disc("FROM_FILE") / "FILE.TXT", "f");
  writeFile(fixture.disc("FROM_ENV") / "ENV.TXT", "e");
  writeFile("CTL/DRIVES",
            "# test drives\n"
            "E=" +
                (fixture.folder() / "discs" / "FROM_FILE").string() +
                "\n"
                "f = " +
                (fixture.folder() / "discs" / "FROM_FILE").string() +
                "\n"
                "G=\n");
  fixture.setDrive('F', fixture.folder() / "discs" / "FROM_ENV");
  const CheckRun run = fixture.runCheck();
  EXPECT_EQ(
      run.transcript,
      "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nChecking drive F:\nIndexing F:\\"
      "\nChecking drive G:\nIndexing G:\\");
  EXPECT_EQ(listedCatalogue("DISKINFO\\CD000000.DBF"), "FILE.TXT;");
  EXPECT_EQ(listedCatalogue("DISKINFO\\CD000001.DBF"), "ENV.TXT;");
  EXPECT_EQ(listedCatalogue("DISKINFO\\CD000002.DBF"), "");  // G has no disc
}
