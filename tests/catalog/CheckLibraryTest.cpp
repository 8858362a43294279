// The library as the unattended check writes it, read back with the sqlite3
// shell: full rows beside the cut catalogue, catalogues imported when the
// library lacks them, a damaged library set aside and rebuilt.
#include <gtest/gtest.h>

#include <string>

#include "CheckFixture.h"

namespace {

// Rows of `sql` on LIBRARY.DB through the sqlite3 shell, "|" between columns.
std::string libraryRows(const std::string& sql) {
  return commandOutput("sqlite3 -batch -separator '|' LIBRARY.DB \"" + sql + "\" 2>&1");
}

class CheckLibraryTest : public ::testing::Test {
 protected:
  CheckLibraryTest() : fixture_(onePlainDrive('E')), disc_(fixture_.discInDrive('E')) {}
  void file(const std::string& relative, const std::string& contents = "") {
    writeFile(disc_ / relative, contents);
    setLocalTime(disc_ / relative, 2019, 7, 13, 12, 0, 0);
  }

  CheckFixture fixture_;
  fs::path disc_;
};

const std::string kDeepPath = "/A folder whose name is long/and another one below it/third";
const std::string kRows =
    "SELECT path, name, size, is_dir, hex(path_bytes), hex(name_bytes) FROM file ORDER BY path, name";

}  // namespace

TEST_F(CheckLibraryTest, FullNamesPathsAndSizesBesideTheCutCatalogue) {
  file("Holiday video 2019 with the whole family.mp4", "12345");
  file(kDeepPath.substr(1) + "/notes from the trip.txt", "abc");
  writeSparseFile(disc_ / "DVD" / "VIDEO_TS.VOB", 6000000000LL);
  file("Caf\xE9 latin-1.txt");
  file(".hidden/never.txt");
  const CheckRun run = fixture_.runCheck();
  ASSERT_FALSE(run.abort) << run.transcript;

  EXPECT_EQ(libraryRows(kRows),
            "/|A folder whose name is long|0|1||\n"
            "/|Caf\xEF\xBF\xBD latin-1.txt|0|0||436166E9206C6174696E2D312E747874\n"
            "/|DVD|0|1||\n"
            "/|Holiday video 2019 with the whole family.mp4|5|0||\n"
            "/A folder whose name is long|and another one below it|0|1||\n"
            "/A folder whose name is long/and another one below it|third|0|1||\n" +
                kDeepPath +
                "|notes from the trip.txt|3|0||\n"
                "/DVD|VIDEO_TS.VOB|6000000000|0||\n");
  EXPECT_EQ(
      libraryRows("SELECT catalogue, drive, slot, files, bytes, complete, catalogued = last_seen FROM disc"),
      "CD000000.DBF|E|0|4|6000000008|1|1\n");
  // The time is the file's own, to the second.
  EXPECT_EQ(
      libraryRows("SELECT datetime(mtime, 'unixepoch', 'localtime') FROM file WHERE name LIKE 'notes%'"),
      "2019-07-13 12:00:00\n");
  EXPECT_EQ(libraryRows("PRAGMA integrity_check"), "ok\n");
  // The catalogue keeps its own cut forms.
  const std::vector<std::string> records = tableRows("DISKINFO\\CD000000.DBF", {"FILENAME", "SIZE"});
  EXPECT_NE(std::find(records.begin(), records.end(), "VIDEO_TS.VOB|********"), records.end());
}

TEST_F(CheckLibraryTest, CataloguesWithoutLibraryRowsAreImportedUnchanged) {
  file("Holiday video 2019 with the whole family.mp4", "12345");
  file(kDeepPath.substr(1) + "/notes.txt", "abc");
  writeSparseFile(disc_ / "big.iso", 200000000LL);
  ASSERT_FALSE(fixture_.runCheck().abort);
  const std::string catalogueBytes = fileText("DISKINFO/CD000000.DBF");
  const std::string indexBytes = fileText("DISKINFO/CD000000.CDX");
  fs::remove("LIBRARY.DB");

  const CheckRun run = fixture_.runCheck();
  ASSERT_FALSE(run.abort) << run.transcript;
  EXPECT_EQ(fileText("DISKINFO/CD000000.DBF"), catalogueBytes);
  EXPECT_EQ(fileText("DISKINFO/CD000000.CDX"), indexBytes);
  // Names cut to 12, the path to 45 characters, a size of nine digits
  // unknown; the directories come from the paths; drive and slot from the
  // verification in the same run.
  EXPECT_EQ(libraryRows(kRows),
            "/|A folder whose name is long||1||\n"
            "/|Holiday vide|5|0||\n"
            "/|big.iso||0||\n"
            "/A folder whose name is long|and another one||1||\n"
            "/A folder whose name is long/and another one|notes.txt|3|0||\n");
  EXPECT_EQ(libraryRows("SELECT catalogue, drive, files, complete FROM disc"), "CD000000.DBF|E|3|0\n");
}

TEST_F(CheckLibraryTest, ALibraryThatDoesNotOpenIsSetAsideAndRebuilt) {
  file("Holiday video 2019 with the whole family.mp4", "12345");
  ASSERT_FALSE(fixture_.runCheck().abort);
  writeFile("LIBRARY.DB", "not a database, though it has the name of one");

  const CheckRun run = fixture_.runCheck();
  ASSERT_FALSE(run.abort) << run.transcript;
  EXPECT_NE(
      run.transcript.find("Library LIBRARY.DB did not open: set aside as LIBRARY.DB.1, rebuilt from the "
                          "catalogues"),
      std::string::npos)
      << run.transcript;
  EXPECT_EQ(fileText("LIBRARY.DB.1"), "not a database, though it has the name of one");
  EXPECT_EQ(libraryRows("SELECT catalogue, files, complete FROM disc"), "CD000000.DBF|1|0\n");
}

TEST_F(CheckLibraryTest, ADiscCataloguedAgainReplacesItsRows) {
  file("root.txt");
  file("sub/old name.txt");
  // The root listing holds the folder's own time: kept fixed, so the disc is
  // the same disc again however long the first check took.
  setLocalTime(disc_ / "sub", 2019, 7, 13, 12, 0, 0);
  ASSERT_FALSE(fixture_.runCheck().abort);
  fs::remove(disc_ / "sub" / "old name.txt");
  file("sub/new name.txt");
  setLocalTime(disc_ / "sub", 2019, 7, 13, 12, 0, 0);
  fs::remove("DISKINFO/CD000000.DBF");
  fs::remove("DISKINFO/CD000000.CDX");

  ASSERT_FALSE(fixture_.runCheck().abort);
  EXPECT_EQ(libraryRows("SELECT name FROM file WHERE is_dir = 0 ORDER BY name"), "new name.txt\nroot.txt\n");
  EXPECT_EQ(libraryRows("SELECT count(*), sum(files), sum(complete) FROM disc"), "1|2|1\n");
}
