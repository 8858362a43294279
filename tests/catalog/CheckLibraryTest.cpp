// The library as the unattended check writes it, read back with the sqlite3
// shell: full rows beside the cut catalogue, catalogues imported when the
// library lacks them, a damaged library set aside and rebuilt.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "CheckFixture.h"
#include "SqliteWriteFaults.h"
#include "catalog/CheckAbort.h"
#include "catalog/LibraryScanRecorder.h"
#include "library/Library.h"
#include "platform/FileFaults.h"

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

  // More entries than the scan may hand to the library's recorder before it
  // waits: kFolders folders of kFilesPerFolder files, each file named after
  // its folder ("File 007-00123 ...").
  static constexpr int kFolders = 40;
  static constexpr int kFilesPerFolder = 450;
  static constexpr int kLargeDiscFiles = kFolders * kFilesPerFolder;
  void largeDisc() {
    static_assert(
        kLargeDiscFiles + kFolders > catalog::LibraryScanRecorder::kBatches * catalog::ScanBatch::kEvents,
        "the disc must not fit in the recorder's queue");
    for (int folder = 0; folder < kFolders; ++folder) {
      char name[96];
      std::snprintf(name, sizeof name, "Folder %03d", folder);
      const fs::path directory = disc_ / name;
      fs::create_directories(directory);
      for (int n = 0; n < kFilesPerFolder; ++n) {
        std::snprintf(name, sizeof name, "File %03d-%05d with a name longer than twelve.dat", folder, n);
        writeFile(directory / name);
      }
      setLocalTime(directory, 2019, 7, 13, 12, 0, 0);
    }
  }
  static void removeCatalogue() {
    fs::remove("DISKINFO/CD000000.DBF");
    fs::remove("DISKINFO/CD000000.CDX");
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

// A disc of more entries than the recorder's queue holds: the scan waits for
// the recorder when it falls behind, and every row arrives, each under the
// folder it was found in.
TEST_F(CheckLibraryTest, ADiscLargerThanTheRecordersQueueArrivesWhole) {
  largeDisc();
  const CheckRun run = fixture_.runCheck();
  ASSERT_FALSE(run.abort) << run.transcript;
  EXPECT_EQ(run.transcript.find("Library:"), std::string::npos) << run.transcript;
  EXPECT_EQ(libraryRows("SELECT files, complete FROM disc"), std::to_string(kLargeDiscFiles) + "|1\n");
  EXPECT_EQ(libraryRows("SELECT sum(is_dir = 0), sum(is_dir), sum(is_dir = 0 AND path <> '/Folder ' || "
                        "substr(name, 6, 3)), sum(is_dir AND path <> '/') FROM file"),
            std::to_string(kLargeDiscFiles) + "|" + std::to_string(kFolders) + "|0|0\n");
}

// A catalogue that fails part-way through a disc catalogued again: the
// recorder under way is rolled back, and the library keeps the disc's rows
// of before, untouched.
TEST_F(CheckLibraryTest, AnUnfinishedCatalogueLeavesTheLibraryAsItWas) {
  largeDisc();
  ASSERT_FALSE(fixture_.runCheck().abort);
  const std::string disc = "SELECT files, complete, catalogued FROM disc";
  const std::string rows = "SELECT count(*), sum(size), max(id) FROM file";
  const std::string before = libraryRows(disc) + libraryRows(rows);
  struct Fault {
    FileOperation operation;
    int nth;
    const char* abort;
  };
  const Fault faults[] = {
      // Part-way through the scan.
      {FileOperation::Write, 5, "Aborting: cannot write DISKINFO\\CD000000.DBF: No space left on device"},
      // After the scan ended, when the recorder has written every row.
      {FileOperation::Rename, 1, "Aborting: cannot create DISKINFO\\CD000000.DBF: No space left on device"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.abort);
    removeCatalogue();
    catalog::skipAbortPauses(true);
    injectFileFault(fault.operation, fault.nth, ENOSPC, "~CD000000.DBF");
    const CheckRun run = fixture_.runCheck();
    clearFileFaults();
    catalog::skipAbortPauses(false);
    ASSERT_TRUE(run.abort);
    // The scan had gone some way into the disc.
    EXPECT_NE(run.transcript.find("Indexing E:\\Folder "), std::string::npos) << run.transcript;
    EXPECT_EQ(run.transcript.substr(run.transcript.rfind('\n') + 1), fault.abort);
    EXPECT_EQ(libraryRows(disc) + libraryRows(rows), before);
    EXPECT_EQ(libraryRows("PRAGMA integrity_check"), "ok\n");
  }
}

// The library's log cannot be written (a full disc) at some moment of a
// disc's recording: the check goes on and finishes the catalogue, says why
// the disc is not in the library, and the library holds none of its rows:
// not the new ones, nor those of an earlier cataloguing. The next check
// imports the catalogue.
TEST_F(CheckLibraryTest, ADiscThatCannotBeRecordedWholeHasNoRows) {
  largeDisc();
  ASSERT_FALSE(fixture_.runCheck().abort);
  const std::vector<std::string> catalogue = tableRows("DISKINFO\\CD000000.DBF", {"FILENAME", "PATH"});
  ASSERT_EQ(catalogue.size(), static_cast<size_t>(kLargeDiscFiles));
  // How many writes of the log recording the disc takes, in a library that
  // has the disc already (its rows replaced) and in one without it.
  const auto countWrites = [&](bool discHeld) {
    removeCatalogue();
    if (!discHeld) {
      for (const char* name : {"LIBRARY.DB", "LIBRARY.DB-wal", "LIBRARY.DB-shm"}) fs::remove(name);
      library::Library().openForWriting("LIBRARY.DB");
    }
    SqliteWriteFaults counting("LIBRARY.DB-wal", 1 << 30);
    EXPECT_FALSE(fixture_.runCheck().abort);
    return SqliteWriteFaults::writes();
  };
  const int writesReplacing = countWrites(true);
  const int writesNew = countWrites(false);
  ASSERT_GT(writesNew, 10) << "the recording should spill pages before its commit";

  struct Case {
    const char* what;
    bool discHeld;  // the library held the disc from an earlier cataloguing
    double at;      // the first failing write, as a fraction of all
    int failing;    // how many writes fail from there
    bool rowsKept;  // the earlier rows could not be removed either
  };
  const Case cases[] = {
      {"the first write failing, a new disc", false, 0.0, 1, false},
      {"a write in the middle failing", false, 0.5, 1, false},
      {"the commit failing", false, 1.0, 1, false},
      {"every write failing from the middle on", false, 0.5, 1 << 30, false},
      {"a disc catalogued again, every write failing", true, 0.0, 1 << 30, true},
      {"a disc catalogued again, a write failing", true, 0.5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.discHeld) {
      for (const char* name : {"LIBRARY.DB", "LIBRARY.DB-wal", "LIBRARY.DB-shm"}) fs::remove(name);
      library::Library().openForWriting("LIBRARY.DB");
    } else {
      ASSERT_FALSE(fixture_.runCheck().abort);  // imports the catalogue: the disc is held
    }
    removeCatalogue();
    const int writes = c.discHeld ? writesReplacing : writesNew;
    CheckRun run;
    {
      SqliteWriteFaults faults("LIBRARY.DB-wal", 1 + static_cast<int>(c.at * (writes - 1)), c.failing);
      run = fixture_.runCheck();
      EXPECT_GE(SqliteWriteFaults::failed(), 1);
    }
    ASSERT_FALSE(run.abort) << run.transcript;
    const std::string line = std::string("Library: cannot record CD000000.DBF: database or disk is full") +
                             (c.rowsKept ? "; its earlier rows are kept" : "");
    EXPECT_NE((run.transcript + "\n").find("\n" + line + "\n"), std::string::npos) << run.transcript;
    EXPECT_EQ(tableRows("DISKINFO\\CD000000.DBF", {"FILENAME", "PATH"}), catalogue);
    EXPECT_EQ(libraryRows("PRAGMA integrity_check"), "ok\n");
    const std::string held = c.rowsKept ? std::to_string(kLargeDiscFiles + kFolders) : "0";
    EXPECT_EQ(libraryRows("SELECT count(*) FROM file"), held + "\n");
    EXPECT_EQ(libraryRows("SELECT count(*) FROM disc"), (c.rowsKept ? "1" : "0") + std::string("\n"));
    if (!c.rowsKept) {
      EXPECT_EQ(libraryRows("SELECT count(*) FROM name_gram"), "0\n");
    }
  }
  // With room again, the catalogue is imported.
  ASSERT_FALSE(fixture_.runCheck().abort);
  EXPECT_EQ(libraryRows("SELECT files, complete FROM disc"), std::to_string(kLargeDiscFiles) + "|0\n");
}

// A check of many drives: the index merge that a disc's commit makes due
// runs beside the check and ends before the library closes, and a disc
// verified right after a catalogued one still has where it was seen
// written. Eight discs of one run each are one run of level 1 by the end.
TEST(CheckLibraryDrivesTest, TheMergeAfterACommitEndsBeforeTheLibraryCloses) {
  const std::string letters = "EFGHIJKL";
  KorvettOptions tables;
  for (char letter : letters) tables.positions.push_back({letter, 0});
  tables.positions.push_back({'M', 0});  // shows drive E's disc again
  CheckFixture fixture(tables);
  for (char letter : letters) writeFile(fixture.discInDrive(letter) / (std::string(1, letter) + " only.txt"));
  fixture.setDrive('M', fixture.disc("E"));

  const CheckRun run = fixture.runCheck();
  ASSERT_FALSE(run.abort) << run.transcript;
  EXPECT_EQ(run.transcript.find("Library:"), std::string::npos) << run.transcript;
  EXPECT_EQ(libraryRows("SELECT level, count(*) FROM name_run GROUP BY level"), "1|1\n");
  EXPECT_EQ(libraryRows("SELECT count(*), sum(files) FROM disc"), "8|8\n");
  EXPECT_EQ(libraryRows("SELECT drive FROM disc WHERE catalogue = 'CD000000.DBF'"), "M\n");
  EXPECT_EQ(libraryRows("PRAGMA integrity_check"), "ok\n");
}
