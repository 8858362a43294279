// quenfind over a data directory with a library: discs the library holds in
// full are searched there by their full names, every other listed disc in
// its catalogue; --disc lists one disc's tree from either.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "DataFolder.h"
#include "FindCommand.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"

namespace {

struct Row {
  std::string path, name;
  uint64_t size;
  bool isDirectory = false;
};

// 2019-07-13 12:00 UTC: the same calendar day in every time zone but the
// farthest ones.
constexpr int64_t kNoonJuly13 = 1563019200;

class FindLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = getenv("TZ")) savedZone_ = zone;
    setenv("TZ", "UTC", 1);
    tzset();
    // CD000001 is in the library in full; CD000002 only as a catalogue;
    // CD000003 in the library only as imported from its catalogue;
    // CD000009 in the library but no longer listed.
    folder_.writeCatalogue("CD000001.DBF", {{"Holiday vide", "\\Videos\\", "12345", "20190713"}});
    folder_.writeCatalogue("CD000002.DBF",
                           {{"Holiday vide", "\\", "77", "20200101"}, {"SHORT.TXT", "\\", "1", "20200101"}});
    folder_.writeCatalogue("CD000003.DBF", {{"Holiday vide", "\\", "5", "20210101"}});
    folder_.writeDiscTable({"CD000001.DBF", "CD000002.DBF", "CD000003.DBF"});
    folder_.writeChangerTable({{"E", 3, "CD000001.DBF"}});
    recordLibrary();
  }

  void recordLibrary() {
    library::Library lib;
    ASSERT_TRUE(lib.openForWriting(folder_.file("LIBRARY.DB").string()).ok);
    record(lib, "CD000001.DBF", true,
           {{"/", "Videos", 0, true},
            {"/Videos", "Holiday video 2019, the whole family.mp4", 6000000000ULL},
            {"/Videos", "Wedding.mkv", 1},
            {"/", "notes.txt", 3}});
    record(lib, "CD000003.DBF", false, {{"/", "Holiday vide", 5}});
    record(lib, "CD000009.DBF", true, {{"/", "Holiday video gone.mp4", 5}});
  }

  void TearDown() override {
    if (savedZone_) {
      setenv("TZ", savedZone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  static void record(library::Library& lib, const std::string& disc, bool complete,
                     const std::vector<Row>& rows) {
    library::DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin(disc));
    for (const Row& row : rows) {
      library::LibraryEntry entry;
      entry.path = row.path;
      entry.name = row.name;
      entry.size = row.size;
      entry.mtime = kNoonJuly13;
      entry.isDirectory = row.isDirectory;
      recorder.add(entry);
    }
    ASSERT_TRUE(recorder.commit(library::DiscPlace{"E", 3}, complete));
  }

  int find(std::vector<std::string> args) {
    args.push_back("-d");
    args.push_back(folder_.root());
    const FindOptionsResult parsed = parseFindOptions(args);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    std::ostringstream out, err;
    const int status = runFind(parsed.options, out, err, MatchWriter::Charset::Utf8);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  DataFolder folder_;
  std::string out_, err_;
  std::optional<std::string> savedZone_;
};

}  // namespace

TEST_F(FindLibraryTest, FullNamesFromTheLibraryAndCutNamesFromTheOtherCatalogues) {
  EXPECT_EQ(find({"*holiday video*"}), kFindMatched) << err_;
  // Only the library knows the words past the twelfth character; the
  // catalogue of CD000002 and the imported CD000003 answer by their cut names.
  EXPECT_EQ(
      out_,
      "Catalogue    Seen            Size Date       Path and name\n"
      "CD000001.DBF E: Disk 3   6000000000 2019-07-13 \\Videos\\Holiday video 2019, the whole family.mp4\n"
      "CD000002.DBF -                 77 2020-01-01 \\Holiday vide\n"
      "CD000003.DBF -                  5 2021-01-01 \\Holiday vide\n"
      "3 matches on 3 discs\n");
  EXPECT_EQ(err_, "");
}

TEST_F(FindLibraryTest, CsvCarriesTheFullPathSizeAndIsoDate) {
  EXPECT_EQ(find({"--csv", "*.MP4"}), kFindMatched) << err_;
  EXPECT_EQ(
      out_,
      "catalogue,drive,disc,file,size,date,label\r\n"
      "CD000001.DBF,E,3,\"\\Videos\\Holiday video 2019, the whole family.mp4\",6000000000,2019-07-13,\r\n");
}

TEST_F(FindLibraryTest, PathPatternsAndExitStatuses) {
  struct Case {
    std::vector<std::string> args;
    int status;
    size_t lines;  // match lines
  };
  const std::vector<Case> cases = {
      {{"-p", "*/videos/*"}, kFindMatched, 2}, {{"-p", "*\\videos\\wedding.mkv"}, kFindMatched, 1},
      {{"-c", "*HOLIDAY*"}, kFindNoMatch, 0},  {{"wedding.mkv"}, kFindMatched, 1},
      {{"Videos"}, kFindNoMatch, 0},  // a directory is not a file match
      {{"*gone*"}, kFindNoMatch, 0},  // a disc no longer listed
      {{"*nothing*"}, kFindNoMatch, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find(c.args), c.status) << c.args.back() << "\n" << out_ << err_;
    const size_t lines = static_cast<size_t>(std::count(out_.begin(), out_.end(), '\n'));
    EXPECT_EQ(lines, c.lines + 2) << c.args.back() << "\n" << out_;
    // Counted, the same files and the same status.
    std::vector<std::string> counted = c.args;
    counted.insert(counted.begin(), "--count");
    EXPECT_EQ(find(counted), c.status) << c.args.back() << "\n" << err_;
    EXPECT_EQ(out_, std::to_string(c.lines) + "\n") << c.args.back();
  }
}

// --count adds the library's matches among the listed discs (not the disc
// it holds but no longer lists) to the catalogues' own.
TEST_F(FindLibraryTest, CountTakesTheSameDiscsAsTheListing) {
  EXPECT_EQ(find({"--count", "*holiday video*"}), kFindMatched) << err_;
  EXPECT_EQ(out_, "3\n");
  EXPECT_EQ(find({"--count", "*"}), kFindMatched) << err_;
  EXPECT_EQ(out_, "6\n");  // 3 files of CD000001, 2 of CD000002, 1 of CD000003
  EXPECT_EQ(find({"--count", "*nothing*"}), kFindNoMatch) << err_;
  EXPECT_EQ(out_, "0\n");
  std::ofstream(folder_.file("LIBRARY.DB"), std::ios::trunc) << "not a database";
  EXPECT_EQ(find({"--count", "*holiday video*"}), kFindMatched) << err_;
  EXPECT_EQ(out_, "3\n");
}

TEST_F(FindLibraryTest, DiscListsItsTreeFromTheLibraryOrItsCatalogue) {
  EXPECT_EQ(find({"--disc", "cd000001.dbf"}), kFindMatched) << err_;
  EXPECT_EQ(
      out_,
      "Catalogue    Seen            Size Date       Path and name\n"
      "CD000001.DBF E: Disk 3            2019-07-13 \\Videos\\\n"
      "CD000001.DBF E: Disk 3          3 2019-07-13 \\notes.txt\n"
      "CD000001.DBF E: Disk 3   6000000000 2019-07-13 \\Videos\\Holiday video 2019, the whole family.mp4\n"
      "CD000001.DBF E: Disk 3          1 2019-07-13 \\Videos\\Wedding.mkv\n"
      "4 matches on 1 disc\n");
  EXPECT_EQ(find({"--disc", "CD000002.DBF"}), kFindMatched) << err_;
  EXPECT_EQ(out_,
            "Catalogue    Seen            Size Date       Path and name\n"
            "CD000002.DBF -                 77 2020-01-01 \\Holiday vide\n"
            "CD000002.DBF -                  1 2020-01-01 \\SHORT.TXT\n"
            "2 matches on 1 disc\n");
  EXPECT_EQ(find({"--disc", "CD000077.DBF"}), kFindError);
  EXPECT_EQ(out_, "");
  EXPECT_EQ(err_, "quenfind: CD000077.DBF: no such disc in the library or in DISKINFO\n");
  EXPECT_EQ(find({"--disc", "../CTL/_MDC.DBF"}), kFindError);
}

TEST_F(FindLibraryTest, ALibraryThatCannotBeReadLeavesTheCatalogues) {
  std::ofstream(folder_.file("LIBRARY.DB"), std::ios::trunc) << "not a database";
  EXPECT_EQ(find({"*holiday video*"}), kFindMatched) << err_;
  EXPECT_EQ(out_,
            "Catalogue    Seen            Size Date       Path and name\n"
            "CD000001.DBF E: Disk 3      12345 2019-07-13 \\Videos\\Holiday vide\n"
            "CD000002.DBF -                 77 2020-01-01 \\Holiday vide\n"
            "CD000003.DBF -                  5 2021-01-01 \\Holiday vide\n"
            "3 matches on 3 discs\n");
}

// A damaged name index or name pack stops the search with status 2 and the
// reason, never with other files than those that match.
TEST_F(FindLibraryTest, ADamagedIndexOrPackIsAnErrorNeverOtherMatches) {
  struct Case {
    const char* label;
    const char* damage;
    const char* pattern;
  };
  const Case cases[] = {
      {"a list of the index", "UPDATE name_gram SET ids = substr(ids, 1, length(ids) - 1)",
       "*holiday video*"},
      {"a pack", "UPDATE name_pack SET pack = x'00' || substr(pack, 2)", "*holiday video*"},
      {"a pack read by a full scan", "UPDATE name_pack SET pack = substr(pack, 1, 20)", "*o*"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"LIBRARY.DB", "LIBRARY.DB-wal", "LIBRARY.DB-shm"})
      std::filesystem::remove(folder_.file(name));
    recordLibrary();
    {
      library::Library lib;
      ASSERT_TRUE(lib.openForWriting(folder_.file("LIBRARY.DB").string()).ok);
      ASSERT_TRUE(lib.database().execute(c.damage)) << c.label;
    }
    EXPECT_EQ(find({c.pattern}), kFindError) << c.label;
    EXPECT_EQ(err_, "quenfind: the library LIBRARY.DB cannot be read\n") << c.label;
    EXPECT_EQ(out_.find("Holiday video 2019"), std::string::npos) << c.label;
    if (std::string(c.damage).find("name_gram") != std::string::npos) {
      EXPECT_EQ(find({"--count", c.pattern}), kFindError) << c.label;
      EXPECT_EQ(out_, "") << c.label;
    }
  }
}
