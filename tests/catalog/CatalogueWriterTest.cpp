// The scan and the catalogue it writes, through whole checks of one plain
// drive E: over sample trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "catalog/layout/TableLayouts.h"

namespace {

// A catalogue record as stored: FILENAME and PATH blank-filled, SIZE
// right-aligned, DATE as stored.
std::string record(std::string name, std::string path, const std::string& size, const std::string& date) {
  // Builds the expected row in the form tableRows gives it. resize pads each text field with
  // blanks to its layout width, or cuts a longer text down to that width.
  const catalog::TableLayout& layout = catalog::catalogueLayout();
  name.resize(layout.length(catalog::kFileNameField), ' ');
  path.resize(layout.length(catalog::kPathField), ' ');
  // size must be no longer than the SIZE width. An empty size gives a field of blanks alone.
  return name + "|" + path + "|" + std::string(layout.length(catalog::kSizeField) - size.size(), ' ') + size +
         "|" + date;
}

const std::vector<const char*> kCatalogueFields = {"FILENAME", "PATH", "SIZE", "DATE"};
const char* const kFirstCatalogue = "DISKINFO\\CD000000.DBF";

class CatalogueWriterTest : public ::testing::Test {
 protected:
  // Each test gets a fresh data folder whose sample disc is shown as drive E:.
  CatalogueWriterTest() : fixture_(onePlainDrive('E')), disc_(fixture_.discInDrive('E')) {}
  void file(const std::string& relative, const std::string& contents = "") {
    writeFile(disc_ / relative, contents);
    // A fixed local time makes every DATE read "19940315".
    setLocalTime(disc_ / relative, 1994, 3, 15, 12, 34, 56);
  }

  CheckFixture fixture_;
  fs::path disc_;
};

TEST_F(CatalogueWriterTest, DepthFirstInSearchOrder) {
  file("A.TXT", "a");
  file("DOCS/B.TXT", "bb");
  file("Z.TXT", "zzz");
  const CheckRun run = fixture_.runCheck();
  EXPECT_FALSE(run.abort.has_value());
  // The transcript has one "Indexing" line per directory entered, with the root first.
  EXPECT_EQ(run.transcript,
            "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DOCS\\");
  // Each root entry contributes at the point where the search meets it.
  std::vector<std::string> want;
  // The expected order follows readdir rather than sorted names. DOCS's record lands where the
  // root scan meets DOCS, depth first.
  for (const std::string& name : directoryOrder(disc_)) {
    if (name == "A.TXT") want.push_back(record("A.TXT", "\\", "1", "19940315"));
    if (name == "DOCS") want.push_back(record("B.TXT", "\\DOCS\\", "2", "19940315"));
    if (name == "Z.TXT") want.push_back(record("Z.TXT", "\\", "3", "19940315"));
  }
  EXPECT_EQ(tableRows(kFirstCatalogue, kCatalogueFields), want);
  EXPECT_TRUE(fs::exists("DISKINFO/CD000000.CDX"));
}

TEST_F(CatalogueWriterTest, EmptyDisc) {
  const CheckRun run = fixture_.runCheck();
  // An empty disc still gets its table and its index, only with no records.
  EXPECT_EQ(run.transcript, "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\");
  EXPECT_TRUE(tableRows(kFirstCatalogue, kCatalogueFields).empty());
  EXPECT_TRUE(fs::exists("DISKINFO/CD000000.CDX"));
}

TEST_F(CatalogueWriterTest, DotDirectoryIsSkippedDotFileIsCatalogued) {
  file(".PROFILE", "p");
  file(".CACHE/INSIDE.TXT", "i");
  const CheckRun run = fixture_.runCheck();
  EXPECT_EQ(run.transcript, "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\");
  // .CACHE is not entered, so INSIDE.TXT has no record, while the file .PROFILE does.
  EXPECT_EQ(tableRows(kFirstCatalogue, kCatalogueFields),
            std::vector<std::string>{record(".PROFILE", "\\", "1", "19940315")});
  // Names beginning with "." stay out of the root listing: the disc reads as empty.
  EXPECT_EQ(tableRows("CTL\\_CDNDX.DBF", {"NDXFILE"}, {"ROOTDIR"}),
            std::vector<std::string>{"CD000000.DBF|"});
}

TEST_F(CatalogueWriterTest, FieldLimits) {
  struct Case {
    std::string relative;
    long long size;
    int year, month, day;
    std::string want;
  };
  const std::string deep = "THIS/PATH/IS/LONGER/THAN/FORTY/FIVE/CHARACTERS";  // 47 with the slashes
  // 150000000 has nine digits and does not fit SIZE, so it is stored as eight stars, while
  // 99999999 fits. A size above 2^32 also gives stars. The path "\THIS\...\CHARACTERS\" cut to 45
  // characters ends in "CHARACTE". A 1975 time gives a blank DATE.
  const Case cases[] = {
      {"NINEDIGITS.BIN", 150000000, 1994, 3, 15, record("NINEDIGITS.B", "\\", "********", "19940315")},
      {"EIGHTDIGITS.BIN", 99999999, 1994, 3, 15, record("EIGHTDIGITS.", "\\", "99999999", "19940315")},
      {"HUGE.ISO", 4294967301LL, 2001, 1, 2, record("HUGE.ISO", "\\", "********", "20010102")},
      {deep + "/F.TXT", 1, 1994, 3, 15,
       record("F.TXT", "\\THIS\\PATH\\IS\\LONGER\\THAN\\FORTY\\FIVE\\CHARACTE", "1", "19940315")},
      {"OLD.TXT", 0, 1975, 6, 1, record("OLD.TXT", "\\", "0", "        ")},
  };
  for (const Case& c : cases) {
    // Sparse files give sizes of gigabytes without taking room on the disk.
    writeSparseFile(disc_ / c.relative, c.size);
    setLocalTime(disc_ / c.relative, c.year, c.month, c.day, 10, 0, 0);
  }
  fixture_.runCheck();
  const std::vector<std::string> rows = tableRows(kFirstCatalogue, kCatalogueFields);
  for (const Case& c : cases) {
    EXPECT_NE(std::find(rows.begin(), rows.end(), c.want), rows.end()) << c.relative;
  }
  // The count makes sure no other records appear, such as records for the directories of the deep
  // path.
  EXPECT_EQ(rows.size(), std::size(cases));
}

TEST_F(CatalogueWriterTest, CatalogueThatCannotBeCreatedEndsTheRunKeepingOutput) {
  file("A.TXT");
  // A plain file named DISKINFO stands where the catalogue directory belongs. The table cannot be
  // created, and this happens before any "Indexing" line.
  writeFile("DISKINFO", "a file where the directory should be");
  const CheckRun run = fixture_.runCheck();
  ASSERT_TRUE(run.abort.has_value());
  EXPECT_EQ(*run.abort, EndMode::KeepOutput);
  const std::string ending = "\nAborting: cannot create DISKINFO\\CD000000.DBF";
  ASSERT_GE(run.transcript.size(), ending.size());
  EXPECT_EQ(run.transcript.substr(run.transcript.size() - ending.size()), ending);
  EXPECT_EQ(run.transcript.find("Indexing"), std::string::npos);
  // What the check wrote before stays: the disc is registered.
  EXPECT_EQ(storedHighNumber(), "     1");
}

TEST_F(CatalogueWriterTest, ReadBackByIndependentReaders) {
  file("B.TXT", "bb");
  file("A.TXT", "a");
  file("SUB/C.TXT", "ccc");
  file("SUB/A.TXT", "aaaa");
  fixture_.runCheck();
  // Records in record order through one reader, in FILENAME order through the tag with another.
  const std::string records = commandOutput(
      "/usr/bin/python3 -c \"import dbfread\n"
      "for r in dbfread.DBF('DISKINFO/CD000000.DBF'): print(r['FILENAME'], r['PATH'], r['SIZE'], "
      "r['DATE'])\"");
  // The expected lines follow the same readdir order, with SUB's files where SUB is met. They are
  // written as dbfread prints them: blank-trimmed fields and the date as YYYY-MM-DD.
  std::vector<std::string> want;
  for (const std::string& name : directoryOrder(disc_)) {
    if (name == "SUB") {
      for (const std::string& inner : directoryOrder(disc_ / "SUB")) {
        want.push_back(inner + " \\SUB\\ " + (inner == "A.TXT" ? "4" : "3") + " 1994-03-15");
      }
    } else {
      want.push_back(name + " \\ " + (name == "A.TXT" ? "1" : "2") + " 1994-03-15");
    }
  }
  std::string joined;
  for (const std::string& line : want) joined += line + "\n";
  EXPECT_EQ(records, joined);
  // The tag's order: by name, equal names in record order.
  std::vector<std::string> byName;
  // For the index order the date is cut off here, and the size is cut off below with rfind(' '),
  // leaving name and path.
  for (const std::string& line : want) byName.push_back(line.substr(0, line.find(" 1994")));
  // Sorting on the name alone with stable_sort keeps the two A.TXT records in record order. The
  // FILENAME tag is expected to give equal keys in that order too.
  std::stable_sort(byName.begin(), byName.end(), [](const std::string& a, const std::string& b) {
    return a.substr(0, a.find(' ')) < b.substr(0, b.find(' '));
  });
  std::string wantByTag;
  for (const std::string& line : byName) wantByTag += line.substr(0, line.rfind(' ')) + "\n";
  // A second reader walks the FILENAME tag of the .CDX rather than the records in file order.
  const std::string byTag = commandOutput(
      "perl -MXBase -e '$t = XBase->new(\"DISKINFO/CD000000.DBF\") or die;"
      " $c = $t->prepare_select_with_index([\"DISKINFO/CD000000.CDX\", \"FILENAME\"], \"FILENAME\", \"PATH\")"
      " or die; while (@r = $c->fetch) { print \"$r[0] $r[1]\\n\" }'");
  EXPECT_EQ(byTag, wantByTag);
}

// Links on the disc never lead off it, and a directory the scan does not
// enter (a link back up the path) gets no "Indexing" line.
TEST_F(CatalogueWriterTest, LinksStayOnTheDiscAndCyclesAreNotIndexed) {
  file("SUB/B.TXT", "bb");
  writeFile(fixture_.folder() / "host" / "PASSWD", "not on the disc");
  // UP leads back to the disc root, HOST leads off the disc into the fixture folder, and SLASH
  // leads to the file system root.
  fs::create_directory_symlink("..", disc_ / "SUB" / "UP");
  fs::create_directory_symlink(fixture_.folder() / "host", disc_ / "HOST");
  fs::create_directory_symlink("/", disc_ / "SLASH");
  const CheckRun run = fixture_.runCheck();
  EXPECT_FALSE(run.abort.has_value());
  // Only the root and SUB are indexed; UP, HOST and SLASH are not entered.
  EXPECT_EQ(run.transcript,
            "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nIndexing E:\\SUB\\");
  std::vector<std::string> names;
  for (const std::string& row : tableRows(kFirstCatalogue, {"FILENAME", "PATH"})) names.push_back(row);
  std::sort(names.begin(), names.end());
  // 58 is the name width of 12, plus the bar, plus the path width of 45. This keeps just FILENAME
  // and PATH of each expected record. HOST and SLASH appear as root entries, with nothing below
  // them.
  std::vector<std::string> want = {record("B.TXT", "\\SUB\\", "", "").substr(0, 58),
                                   record("HOST", "\\", "", "").substr(0, 58),
                                   record("SLASH", "\\", "", "").substr(0, 58)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);
}

}  // namespace
