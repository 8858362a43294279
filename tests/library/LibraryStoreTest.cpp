// The recorder and the library file: rows as another program reads them,
// whole discs or nothing, replaced discs, and files that are not a library.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySchema.h"
#include "library/LibrarySearch.h"
#include "platform/FileFaults.h"

using namespace library;

namespace {

// Only path, name, size and mtime are set; the remaining fields keep LibraryEntry's defaults,
// which the first test reads back as is_dir 0 with both byte columns None.
LibraryEntry fileEntry(std::string_view path, std::string_view name, uint64_t size, int64_t mtime) {
  LibraryEntry entry;
  entry.path = path;
  entry.name = name;
  entry.size = size;
  entry.mtime = mtime;
  return entry;
}

// Directories always get size 0 and mtime 1500000000, which the first test expects to read back as
// "0, 1500000000, 1".
LibraryEntry directoryEntry(std::string_view path, std::string_view name) {
  LibraryEntry entry = fileEntry(path, name, 0, 1500000000);
  entry.isDirectory = true;
  return entry;
}

// Records one whole disc: begin, every entry in order, then commit at drive "E", slot 3, which the
// first test reads back with complete 1. The ASSERTs here end only this helper, not the calling
// test, so callers see the failure but carry on.
void recordDisc(Library& lib, const std::string& catalogue, const std::vector<LibraryEntry>& entries) {
  DiscRecorder recorder(lib);
  ASSERT_TRUE(recorder.begin(catalogue));
  for (const LibraryEntry& entry : entries) recorder.add(entry);
  ASSERT_TRUE(recorder.commit(DiscPlace{"E", 3}, true));
}

}  // namespace

// The library is written inside a block, so its Library is destroyed before the Python script
// reads the file; the rows are then checked exactly as an outside SQLite reader sees them.
TEST(LibraryStore, RowsReadBackFullWithBytesKeptReversibly) {
  LibraryFolder folder;
  {
    Library lib;
    ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
    // The path of the fourth entry is the parent path "/" plus the 60-character directory name
    // plus the second-level name, so the three entries nest as a real tree.
    const std::string deep = "/" + std::string(60, 'd') + "/Second level with spaces";
    recordDisc(lib, "CD000041.DBF",
               {
                   fileEntry("/", "Holiday video 2019 with the whole family.mp4", 5000000000ULL, 1563000000),
                   directoryEntry("/", std::string(60, 'd')),
                   directoryEntry("/" + std::string(60, 'd'), "Second level with spaces"),
                   fileEntry(deep, "Caf\xE9 latin-1.txt", 17, 946684800),
               });
  }
  // The script prints each file row in id order, the disc row, the journal mode and the result of
  // SQLite's integrity check, one per line, using Python's repr so that None and byte strings are
  // visible.
  const std::string out = folder.python(
      "for row in db.execute('SELECT path, name, size, mtime, is_dir, path_bytes, name_bytes FROM file ORDER "
      "BY id'):\n"
      "    print(repr(row))\n"
      "print(repr(db.execute('SELECT catalogue, drive, slot, files, bytes, complete FROM "
      "disc').fetchall()))\n"
      "print(db.execute('PRAGMA journal_mode').fetchone()[0])\n"
      "print(db.execute('PRAGMA integrity_check').fetchone()[0])");
  // Same deep path rebuilt, since the earlier one went out of scope with the block.
  const std::string deep = "/" + std::string(60, 'd') + "/Second level with spaces";
  // The last name's byte 0xE9 alone is not valid UTF-8, so its name column holds the U+FFFD
  // replacement (bytes EF BF BD) while name_bytes keeps the original bytes and path_bytes stays
  // None. Other rows with valid text have both byte columns None. The disc row counts files 2, the
  // two non-directory entries, and bytes 5000000000 + 17 = 5000000017, a total past 32 bits.
  const std::string expected =
      "('/', 'Holiday video 2019 with the whole family.mp4', 5000000000, 1563000000, 0, None, None)\n"
      "('/', '" +
      std::string(60, 'd') +
      "', 0, 1500000000, 1, None, None)\n"
      "('/" +
      std::string(60, 'd') +
      "', 'Second level with spaces', 0, 1500000000, 1, None, None)\n"
      "('" +
      deep +
      "', 'Caf\xEF\xBF\xBD latin-1.txt', 17, 946684800, 0, None, b'Caf\\xe9 latin-1.txt')\n"
      "[('CD000041.DBF', 'E', 3, 2, 5000000017, 1)]\n"
      "wal\n"
      "ok\n";
  EXPECT_EQ(out, expected);
}

// Neither a recorder dropped before commit nor one abandoned may change the library, and a disc
// recorded again replaces its old rows, pack and index run.
TEST(LibraryStore, AnUnfinishedDiscLeavesNothingAndAReplacedDiscOnlyItsNewRows) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  recordDisc(lib, "CD000001.DBF",
             {fileEntry("/", "old name one.txt", 1, 1), fileEntry("/", "old two.txt", 2, 2)});
  {
    // Catalogued again, but the catalogue was never finished: the old rows stay.
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000001.DBF"));
    recorder.add(fileEntry("/", "never committed.txt", 3, 3));
  }
  {
    // A catalogue never recorded before, abandoned explicitly, must leave no disc row either.
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000002.DBF"));
    recorder.add(fileEntry("/", "no disc row without commit.txt", 3, 3));
    recorder.abandon();
  }
  // Prints the names sorted and joined by '|', each disc as catalogue:files, the disc of every
  // name_pack row, and the number of name_run rows.
  const char* readBack =
      "print(db.execute('SELECT group_concat(name, \"|\") FROM (SELECT name FROM file ORDER BY "
      "name)').fetchone()[0])\n"
      "print(db.execute('SELECT group_concat(catalogue || \":\" || files) FROM disc').fetchone()[0])\n"
      "print(db.execute('SELECT group_concat(disc) FROM name_pack').fetchone()[0])\n"
      "print(db.execute('SELECT count(*) FROM name_run').fetchone()[0])";
  // Only the first disc's two rows, one disc row, one pack and one run: neither the dropped
  // recorder nor the abandoned one left anything behind.
  EXPECT_EQ(folder.python(readBack), "old name one.txt|old two.txt\nCD000001.DBF:2\nCD000001.DBF\n1\n");

  // The replaced rows' pack and index run go with them.
  recordDisc(lib, "CD000001.DBF", {fileEntry("/", "new.txt", 4, 4)});
  // Still one pack and one run after the replacement, so the old disc's pack and run were removed
  // rather than added to.
  EXPECT_EQ(folder.python(readBack), "new.txt\nCD000001.DBF:1\nCD000001.DBF\n1\n");
}

// markSeen moves a known disc to its new drive and slot; for an unknown catalogue it still returns
// true but adds no disc row, so the count stays 1.
TEST(LibraryStore, VerifiedDiscTakesItsNewPlace) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  recordDisc(lib, "CD000007.DBF", {fileEntry("/", "a.txt", 1, 1)});
  ASSERT_TRUE(lib.markSeen("CD000007.DBF", "G", 0));
  EXPECT_TRUE(lib.markSeen("CD000099.DBF", "G", 0)) << "an unknown disc is no failure";
  // last_seen >= catalogued evaluates to 1, so the sighting's time is not earlier than the
  // cataloguing time.
  EXPECT_EQ(
      folder.python("print(db.execute('SELECT drive, slot, last_seen >= catalogued, count(*) FROM disc')"
                    ".fetchone())"),
      "('G', 0, 1, 1)\n");
}

TEST(LibraryStore, LabelsAreKeptUntilADriveGivesAnother) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  {
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000001.DBF"));
    // Committed with no entries added, but with a label given as the third argument.
    ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true, "OFFICE_2003"));
  }
  recordDisc(lib, "CD000002.DBF", {fileEntry("/", "a.txt", 1, 1)});  // no label
  struct Step {
    const char* catalogue;
    const char* label;  // given by the drive where the disc was seen
    const char* want;   // the labels afterwards, in catalogue order
  };
  // Each step is applied after the previous one. An empty label keeps what the disc had; a
  // non-empty one replaces it, whether the disc had a label or None.
  const Step steps[] = {
      {"CD000001.DBF", "",
       "[('CD000001.DBF', 'OFFICE_2003'), ('CD000002.DBF', None)]"},  // seen through a folder
      {"CD000002.DBF", "BACKUP 07", "[('CD000001.DBF', 'OFFICE_2003'), ('CD000002.DBF', 'BACKUP 07')]"},
      {"CD000001.DBF", "OFFICE_2003_B", "[('CD000001.DBF', 'OFFICE_2003_B'), ('CD000002.DBF', 'BACKUP 07')]"},
  };
  for (const Step& step : steps) {
    // Every sighting is at drive "F", slot 2; only the label differs between steps.
    ASSERT_TRUE(lib.markSeen(step.catalogue, "F", 2, step.label));
    EXPECT_EQ(
        folder.python("print(db.execute('SELECT catalogue, label FROM disc ORDER BY catalogue').fetchall())"),
        std::string(step.want) + "\n")
        << step.catalogue << " seen with \"" << step.label << "\"";
  }
  // After the last step, labels() reports the same pairs that the disc table holds, keyed by
  // catalogue.
  const std::map<std::string, std::string> want = {{"CD000001.DBF", "OFFICE_2003_B"},
                                                   {"CD000002.DBF", "BACKUP 07"}};
  EXPECT_EQ(lib.labels(), want);
}

// Three kinds of foreign file: plain text, a file that begins with the SQLite header but holds
// nothing valid after it, and a valid SQLite database whose tables are not this library's, even
// though one of them is named file.
TEST(LibraryStore, FilesThatAreNotThisLibraryAreSetAsideAndReplaced) {
  struct Case {
    const char* label;
    std::string bytes;  // empty: made by the script below instead
    const char* script;
  };
  const std::vector<Case> cases = {
      {"text file", "this is not a database at all, just some text\n", nullptr},
      {"damaged header", std::string("SQLite format 3\0", 16) + std::string(4080, '\xff'), nullptr},
      {"another program's database", "",
       "db.execute('CREATE TABLE file(x)'); db.execute('INSERT INTO file VALUES(1)'); db.commit()"},
  };
  // Each case gets a fresh folder, so the set-aside name is always the first one, ".1".
  for (const Case& c : cases) {
    LibraryFolder folder;
    if (c.script) {
      folder.python(c.script);
    } else {
      // The two written cases also get a "-wal" file beside them holding text that is not a log.
      std::ofstream(folder.libraryPath(), std::ios::binary) << c.bytes;
      // A stale log beside a damaged file must not be applied to the new one.
      std::ofstream(folder.libraryPath() + "-wal", std::ios::binary) << "stale log";
    }
    // Taken before opening, so the set-aside copy can be shown to keep the foreign file's full
    // size.
    const auto before = fs::file_size(folder.libraryPath());
    Library lib;
    const Library::OpenResult result = lib.openForWriting(folder.libraryPath());
    ASSERT_TRUE(result.ok) << c.label << ": " << result.problem;
    // The foreign file keeps its bytes under the library's name plus ".1", and the library's own
    // name is then used for a new library.
    EXPECT_EQ(result.setAsideAs, folder.libraryPath() + ".1") << c.label;
    EXPECT_EQ(fs::file_size(result.setAsideAs), before) << c.label;
    // A "-wal" file may or may not be present after the open; if one is, its first 9 bytes, the
    // length of "stale log", must differ from that text. The buffer starts as 9 spaces, so a
    // shorter file still compares unequal.
    if (fs::exists(folder.libraryPath() + "-wal")) {
      std::string head(9, ' ');
      std::ifstream(folder.libraryPath() + "-wal", std::ios::binary).read(head.data(), 9);
      EXPECT_NE(head, "stale log") << c.label;
    }
    // The new library takes a full disc recording, and an outside reader counts exactly its one
    // row.
    recordDisc(lib, "CD000001.DBF", {fileEntry("/", "a.txt", 1, 1)});
    EXPECT_EQ(folder.python("print(db.execute('SELECT count(*) FROM file').fetchone()[0])"), "1\n")
        << c.label;
  }
}

// When the foreign file cannot be renamed, the open fails, nothing is set aside and the file's
// bytes stay unchanged.
TEST(LibraryStore, AFileThatCannotBeSetAsideIsLeftAsItIsAndSaysWhy) {
  LibraryFolder folder;
  std::ofstream(folder.libraryPath()) << "garbage garbage garbage";
  // Injects an EACCES failure into a rename matching "LIBRARY.DB", the call the set-aside needs.
  injectFileFault(FileOperation::Rename, 1, EACCES, "LIBRARY.DB");
  Library lib;
  const Library::OpenResult result = lib.openForWriting(folder.libraryPath());
  // Cleared straight after the open, before any check, so the fault touches only that open.
  clearFileFaults();
  EXPECT_FALSE(result.ok);
  // Nothing was set aside, so nothing may be reported as set aside.
  EXPECT_TRUE(result.setAsideAs.empty()) << result.setAsideAs;
  // The problem text ends with the system's message for EACCES.
  EXPECT_EQ(result.problem, "it cannot be renamed: Permission denied");
  EXPECT_FALSE(fs::exists(folder.libraryPath() + ".1"));
  std::ifstream kept(folder.libraryPath());
  // All 23 bytes read back unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "garbage garbage garbage");
}

// With ".1" already taken by an earlier set-aside, the next free number, ".2", is used, and the
// earlier file is not overwritten.
TEST(LibraryStore, ASecondSetAsideTakesTheNextName) {
  LibraryFolder folder;
  std::ofstream(folder.libraryPath() + ".1") << "an earlier one";
  std::ofstream(folder.libraryPath()) << "garbage garbage garbage";
  Library lib;
  const Library::OpenResult result = lib.openForWriting(folder.libraryPath());
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.setAsideAs, folder.libraryPath() + ".2");
}

// A library that this code wrote is opened again without being set aside and keeps its disc.
// openForReading succeeds only for such a library: a missing file and a non-library both fail.
TEST(LibraryStore, AGoodLibraryIsOpenedAsItIsAndReadersRefuseOthers) {
  LibraryFolder folder;
  {
    Library lib;
    ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
    recordDisc(lib, "CD000001.DBF", {fileEntry("/", "a.txt", 1, 1)});
  }
  Library again;
  const Library::OpenResult result = again.openForWriting(folder.libraryPath());
  ASSERT_TRUE(result.ok);
  EXPECT_TRUE(result.setAsideAs.empty());
  // discs(true) is keyed by catalogue, so count gives 1 when the disc is present.
  EXPECT_EQ(again.discs(true).count("CD000001.DBF"), 1u);

  Library reader;
  EXPECT_TRUE(reader.openForReading(folder.libraryPath()));
  Library missing;
  EXPECT_FALSE(missing.openForReading((folder.folder() / "NONE.DB").string()));
  std::ofstream(folder.folder() / "BAD.DB") << "garbage garbage garbage";
  Library bad;
  EXPECT_FALSE(bad.openForReading((folder.folder() / "BAD.DB").string()));
  // 23 is the length of the text written to BAD.DB, so a refused reader neither replaced nor set
  // aside the file.
  EXPECT_EQ(fs::file_size(folder.folder() / "BAD.DB"), 23u) << "a reader changes nothing";
}

// The meta, disc and file tables as layouts 2 and 3 made them (Python text
// inside a script of SQL statements).
constexpr const char* kEarlierMetaDiscAndFile =
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value);\n"
    "CREATE TABLE disc(catalogue TEXT PRIMARY KEY, drive TEXT, slot INTEGER NOT NULL DEFAULT 0,\n"
    "  files INTEGER NOT NULL DEFAULT 0, bytes INTEGER NOT NULL DEFAULT 0, catalogued TEXT, last_seen "
    "TEXT,\n"
    "  complete INTEGER NOT NULL DEFAULT 0, label TEXT);\n"
    "CREATE TABLE file(id INTEGER PRIMARY KEY, disc TEXT NOT NULL, path TEXT NOT NULL, name TEXT NOT "
    "NULL,\n"
    "  size INTEGER, mtime INTEGER, is_dir INTEGER NOT NULL DEFAULT 0, path_bytes BLOB, name_bytes BLOB);\n"
    "CREATE INDEX file_disc ON file(disc);\n";

// A library of an earlier layout: no reader reads it as it is; opened for
// writing, into `lib`, it is upgraded in place.
Library::OpenResult openOlderLayout(const LibraryFolder& folder, Library& lib) {
  {
    // The reader is scoped so that it is destroyed before the writer opens the same file.
    Library reader;
    EXPECT_FALSE(reader.openForReading(folder.libraryPath())) << "read before its upgrade";
  }
  return lib.openForWriting(folder.libraryPath());
}

// Every disc's rows by disc, as another program reads them.
std::string rowsByDisc(const LibraryFolder& folder) {
  // Prints one line per disc, sorted by catalogue: the disc's ids in ascending order joined by
  // commas, separated from the catalogue by a space.
  return folder.python(
      "for row in db.execute('SELECT disc, group_concat(id) FROM (SELECT disc, id FROM file ORDER BY id) "
      "GROUP BY disc ORDER BY disc'):\n"
      "    print(*row)");
}

// A layout-2 file is refused by readers until a writer opens it. The upgrade reports 2, sets
// nothing aside, keeps the old rows searchable and gives new ids past the highest old one.
TEST(LibraryStore, ALibraryOfLayoutTwoIsUpgradedInPlaceAndNeverMisread) {
  LibraryFolder folder;
  // Layout 2: the same disc and file tables, the name index per disc, no
  // name packs. Its rows hold full names that no catalogue has; a disc's
  // ids need not lie together (CD000001.DBF's last row, id 8, came after
  // CD000002.DBF's).
  folder.python(
      "db.executescript('''\n" + std::string(kEarlierMetaDiscAndFile) +
      "CREATE TABLE name_gram(gram INTEGER NOT NULL, first_id INTEGER NOT NULL, disc TEXT NOT NULL,\n"
      "  ids BLOB NOT NULL, PRIMARY KEY(gram, first_id)) WITHOUT ROWID;\n"
      "CREATE INDEX name_gram_disc ON name_gram(disc);\n"
      "INSERT INTO meta VALUES('layout', 2);\n"
      "INSERT INTO disc(catalogue, files, complete) VALUES('CD000001.DBF', 2, 1), ('CD000002.DBF', 1, 1);\n"
      "INSERT INTO file(id, disc, path, name, size, mtime, is_dir) VALUES\n"
      "  (1, 'CD000001.DBF', '/', 'Holiday video 2019 with the whole family.mp4', 5000000000, 1563000000, "
      "0),\n"
      "  (2, 'CD000001.DBF', '/', 'Videos', 0, 1563000000, 1),\n"
      "  (3, 'CD000001.DBF', '/Videos', 'Wedding video (full length).mkv', NULL, NULL, 0),\n"
      "  (7, 'CD000002.DBF', '/', 'video notes.txt', 12, -5, 0),\n"
      "  (8, 'CD000001.DBF', '/Videos', 'credits.txt', 3, 1563000000, 0);\n"
      "INSERT INTO name_gram VALUES(1, 1, 'CD000001.DBF', x'00');\n"
      "''')\n"
      "db.commit()");
  Library lib;
  const Library::OpenResult result = openOlderLayout(folder, lib);
  ASSERT_TRUE(result.ok) << result.problem;
  // upgradedFrom names the layout the file had before this open.
  EXPECT_EQ(result.upgradedFrom, 2);
  EXPECT_TRUE(result.setAsideAs.empty());
  recordDisc(lib, "CD000003.DBF", {fileEntry("/", "a new video.avi", 1, 1)});

  Library reader;
  ASSERT_TRUE(reader.openForReading(folder.libraryPath()));
  // The match is case-insensitive, so "Holiday video" and "Videos" both contain "*video*".
  const NamePattern pattern("*video*", NamePattern::Case::Ignore);
  LibrarySearch search(reader.database(), pattern, LibrarySearch::Target::Name);
  std::string found;
  // Row 3 was stored with NULL size and mtime, so sizeKnown and mtimeKnown are false for it and
  // "?" is printed. The negative mtime -5 of row 7 comes through unchanged.
  ASSERT_TRUE(search.run([&](const LibraryMatch& m) {
    found += std::string(m.disc) + ":" + LibrarySearch::joinPath(m.path, m.name) + " " +
             (m.sizeKnown ? std::to_string(m.size) : "?") + " " +
             (m.mtimeKnown ? std::to_string(m.mtime) : "?") + "\n";
  }));
  // Matches come in id order: ids 1 and 3, then 7, then the new disc. Neither the directory row
  // "Videos" nor credits.txt appears among them.
  EXPECT_EQ(found,
            "CD000001.DBF:/Holiday video 2019 with the whole family.mp4 5000000000 1563000000\n"
            "CD000001.DBF:/Videos/Wedding video (full length).mkv ? ?\n"
            "CD000002.DBF:/video notes.txt 12 -5\n"
            "CD000003.DBF:/a new video.avi 1 1\n");
  // Checks three things: the meta layout is now kLayoutVersion, the new disc's first id is 9 (one
  // past the highest old id, 8), and the old file_disc index has been dropped.
  EXPECT_EQ(folder.python(
                "print(db.execute('SELECT value FROM meta WHERE key = \"layout\"').fetchone()[0], "
                "db.execute('SELECT min(id) FROM file WHERE disc = \"CD000003.DBF\"').fetchone()[0], "
                "db.execute('SELECT count(*) FROM sqlite_master WHERE name = \"file_disc\"').fetchone()[0])"),
            std::to_string(kLayoutVersion) + " 9 0\n")
      << "new rows take ids past the old ones";

  // A disc replaced takes its own rows away, not those of another disc that
  // lie among them.
  recordDisc(lib, "CD000001.DBF", {fileEntry("/", "again.txt", 1, 1)});
  // CD000001.DBF had ids 1, 2, 3 and 8, with CD000002.DBF's id 7 between them. After the
  // replacement its single new row takes id 10, and id 7 is still there.
  EXPECT_EQ(rowsByDisc(folder), "CD000001.DBF 10\nCD000002.DBF 7\nCD000003.DBF 9\n");
  // removeDisc takes away the disc's one row, leaving the other two discs as they were.
  EXPECT_TRUE(lib.removeDisc("CD000002.DBF"));
  EXPECT_EQ(rowsByDisc(folder), "CD000001.DBF 10\nCD000003.DBF 9\n");
}

// A file first written in the current layout is turned into a layout-4 file by re-adding the
// file_disc index and writing 4 as its layout. A writer's open must upgrade it back, after which
// readers find what its rows hold.
TEST(LibraryStore, ALibraryOfLayoutFourIsReadByNoneUntilItsIndexIsBuiltAgain) {
  LibraryFolder folder;
  {
    Library lib;
    ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
    // Ids are given in recording order: Videos 1, "a video.mkv" 2, then "video notes.txt" 3 on the
    // second disc.
    recordDisc(lib, "CD000001.DBF",
               {directoryEntry("/", "Videos"), fileEntry("/Videos", "a video.mkv", 1, 1)});
    recordDisc(lib, "CD000002.DBF", {fileEntry("/", "video notes.txt", 2, 2)});
  }
  // Layout 4's packs held the names and its lists had no blocks; its rows
  // are what the upgrade builds from (layout 3 also kept an index by disc).
  folder.python(
      "db.executescript(\"CREATE INDEX file_disc ON file(disc); UPDATE meta SET value = 4 WHERE key = "
      "'layout'\")");
  const auto videos = [&](Library& lib) {
    const NamePattern pattern("*video*", NamePattern::Case::Ignore);
    LibrarySearch search(lib.database(), pattern, LibrarySearch::Target::Name);
    std::string found;
    EXPECT_TRUE(search.run([&](const LibraryMatch& m) {
      found += std::string(m.disc) + ":" + LibrarySearch::joinPath(m.path, m.name) + "\n";
    }));
    return found;
  };
  Library lib;
  const Library::OpenResult result = openOlderLayout(folder, lib);
  ASSERT_TRUE(result.ok) << result.problem;
  EXPECT_EQ(result.upgradedFrom, 4);
  // The upgrade writes the current layout number and drops the file_disc index that the script
  // added.
  EXPECT_EQ(folder.python("print(db.execute('SELECT value FROM meta WHERE key = \"layout\"').fetchone()[0], "
                          "db.execute('SELECT count(*) FROM sqlite_master WHERE name = "
                          "\"file_disc\"').fetchone()[0])"),
            std::to_string(kLayoutVersion) + " 0\n");
  {
    Library reader;
    ASSERT_TRUE(reader.openForReading(folder.libraryPath()));
    EXPECT_EQ(videos(reader), "CD000001.DBF:/Videos/a video.mkv\nCD000002.DBF:/video notes.txt\n");
  }
  // The replacement removes ids 1 and 2, and the new row takes id 4, past id 3.
  recordDisc(lib, "CD000001.DBF", {fileEntry("/", "new video.mkv", 3, 3)});
  EXPECT_EQ(rowsByDisc(folder), "CD000001.DBF 4\nCD000002.DBF 3\n");
  Library reader;
  ASSERT_TRUE(reader.openForReading(folder.libraryPath()));
  // Results are in id order, so CD000002.DBF's id 3 now comes before CD000001.DBF's new id 4.
  EXPECT_EQ(videos(reader), "CD000002.DBF:/video notes.txt\nCD000001.DBF:/new video.mkv\n");
}

// A layout-3 file keeps its stored next_id of 20, although its highest row id is 3, so a disc
// recorded after the upgrade starts at id 20. The name lists are rebuilt from the rows, so every
// pattern kind still finds them.
TEST(LibraryStore, ALibraryOfLayoutThreeGetsItsNameListsAndKeepsItsIds) {
  LibraryFolder folder;
  // Layout 3: name packs holding the names themselves, no name lists. Its
  // packs and index are of no use to this layout and are built again from
  // the rows; the next id it kept stays (ids 10 to 19 were used and removed).
  folder.python(
      "db.executescript('''\n" + std::string(kEarlierMetaDiscAndFile) +
      "CREATE TABLE name_pack(first_id INTEGER PRIMARY KEY, disc TEXT NOT NULL, rows INTEGER NOT NULL,\n"
      "  pack BLOB NOT NULL);\n"
      "CREATE INDEX name_pack_disc ON name_pack(disc);\n"
      "CREATE TABLE name_run(run INTEGER PRIMARY KEY, first_id INTEGER NOT NULL, last_id INTEGER NOT NULL,\n"
      "  level INTEGER NOT NULL);\n"
      "CREATE TABLE name_gram(run INTEGER NOT NULL, gram INTEGER NOT NULL, ids BLOB NOT NULL,\n"
      "  PRIMARY KEY(run, gram)) WITHOUT ROWID;\n"
      "INSERT INTO meta VALUES('layout', 3), ('next_id', 20);\n"
      "INSERT INTO disc(catalogue, files, complete) VALUES('CD000001.DBF', 2, 1);\n"
      "INSERT INTO file(id, disc, path, name, size, mtime, is_dir) VALUES\n"
      "  (1, 'CD000001.DBF', '/', 'Videos', 0, 1563000000, 1),\n"
      "  (2, 'CD000001.DBF', '/Videos', 'Holiday video 2019 with the whole family.mp4', 5000000000, "
      "1563000000, 0),\n"
      "  (3, 'CD000001.DBF', '/', 'notes.txt', 12, -5, 0);\n"
      "INSERT INTO name_pack VALUES(1, 'CD000001.DBF', 3, x'514e503100');\n"
      "INSERT INTO name_run VALUES(1, 1, 3, 0);\n"
      "INSERT INTO name_gram VALUES(1, 1, x'00');\n"
      "''')\n"
      "db.commit()");
  {
    Library lib;
    const Library::OpenResult result = openOlderLayout(folder, lib);
    ASSERT_TRUE(result.ok) << result.problem;
    EXPECT_EQ(result.upgradedFrom, 3);
    // Recorded inside the block, so the writer is destroyed before the reader opens the file.
    recordDisc(lib, "CD000002.DBF", {fileEntry("/", "a new video.avi", 1, 1)});
  }
  Library reader;
  ASSERT_TRUE(reader.openForReading(folder.libraryPath()));
  // Each pattern is paired with the lines it must find: a substring match, a suffix match, and a
  // match where '?' stands for exactly one character. Two of the patterns find notes.txt, id 3.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"*video*",
       "2 CD000001.DBF:/Videos/Holiday video 2019 with the whole family.mp4 5000000000\n"
       "20 CD000002.DBF:/a new video.avi 1\n"},
      {"*.txt", "3 CD000001.DBF:/notes.txt 12\n"},
      {"?otes.txt", "3 CD000001.DBF:/notes.txt 12\n"},
  };
  for (const auto& [text, expected] : cases) {
    const NamePattern pattern(text, NamePattern::Case::Ignore);
    LibrarySearch search(reader.database(), pattern, LibrarySearch::Target::Name);
    std::string found;
    ASSERT_TRUE(search.run([&](const LibraryMatch& m) {
      found += std::to_string(m.id) + " " + std::string(m.disc) + ":" +
               LibrarySearch::joinPath(m.path, m.name) + " " + std::to_string(m.size) + "\n";
    })) << text;
    EXPECT_EQ(found, expected) << text << ": the new disc's rows take ids from the kept next id";
  }
}

// A layout-5 file is made from a current one by splitting name_gram's single key into run and gram
// columns. After the upgrade the key and ids columns return, searches find the same rows, and
// replacing a disc still updates the lists.
TEST(LibraryStore, ALibraryOfLayoutFiveKeepsItsListsUnderTheirNewKeys) {
  LibraryFolder folder;
  const auto videos = [&](Library& lib) {
    const NamePattern pattern("*video*", NamePattern::Case::Ignore);
    LibrarySearch search(lib.database(), pattern, LibrarySearch::Target::Name);
    std::string found;
    EXPECT_TRUE(search.run([&](const LibraryMatch& m) {
      found += std::to_string(m.id) + " " + std::string(m.disc) + ":" +
               LibrarySearch::joinPath(m.path, m.name) + "\n";
    }));
    return found;
  };
  std::string before;
  {
    Library lib;
    ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
    // Ids are given in recording order: Videos 1, "a video.mkv" 2, notes.txt 3, then "video
    // notes.txt" 4 on the second disc.
    recordDisc(lib, "CD000001.DBF",
               {directoryEntry("/", "Videos"), fileEntry("/Videos", "a video.mkv", 1, 1),
                fileEntry("/Videos", "notes.txt", 1, 1)});
    recordDisc(lib, "CD000002.DBF", {fileEntry("/", "video notes.txt", 2, 2)});
    // Taken from the writer itself before it closes, so it is the reference that the upgraded
    // file's search must match.
    before = videos(lib);
  }
  ASSERT_EQ(before, "2 CD000001.DBF:/Videos/a video.mkv\n4 CD000002.DBF:/video notes.txt\n");
  // Layout 5 kept the same lists keyed by run and trigram.
  folder.python(
      "db.executescript('''\n"
      "ALTER TABLE name_gram RENAME TO keyed;\n"
      "CREATE TABLE name_gram(run INTEGER NOT NULL, gram INTEGER NOT NULL, ids BLOB NOT NULL,\n"
      "  PRIMARY KEY(run, gram)) WITHOUT ROWID;\n"
      "INSERT INTO name_gram SELECT key >> 24, key & 16777215, ids FROM keyed;\n"
      "DROP TABLE keyed;\n"
      "UPDATE meta SET value = 5 WHERE key = 'layout';\n"
      "''')\n"
      "db.commit()");
  Library lib;
  const Library::OpenResult result = openOlderLayout(folder, lib);
  ASSERT_TRUE(result.ok) << result.problem;
  EXPECT_EQ(result.upgradedFrom, 5);
  // After the upgrade the layout is current again and name_gram has exactly the columns key and
  // ids.
  EXPECT_EQ(folder.python("print(db.execute('SELECT value FROM meta WHERE key = \"layout\"').fetchone()[0], "
                          "[c[1] for c in db.execute('PRAGMA table_info(name_gram)')])"),
            std::to_string(kLayoutVersion) + " ['key', 'ids']\n");
  Library reader;
  ASSERT_TRUE(reader.openForReading(folder.libraryPath()));
  EXPECT_EQ(videos(reader), before);
  // Its runs are removed and merged under the new keys too.
  recordDisc(lib, "CD000001.DBF", {fileEntry("/", "new video.mkv", 3, 3)});
  // The reader opened before the replacement sees it: CD000001.DBF's ids 1 to 3 are gone, and its
  // new row takes id 5.
  EXPECT_EQ(videos(reader), "4 CD000002.DBF:/video notes.txt\n5 CD000001.DBF:/new video.mkv\n");
}

// The log is copied into the database by tidy(), never by a commit: not
// while it holds fewer than Library::kLogFramesCopied pages, and once it
// holds that many, at the next tidy() (the disc's row, which only the log
// had, is then in the database file).
TEST(LibraryStore, TheLogIsCopiedAtATidyOnceItIsLong) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  // Reads the main database file's raw bytes, ignoring the log, and looks for the catalogue text
  // in them.
  const auto inDatabaseFile = [&] {
    std::ifstream file(folder.libraryPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return bytes.find("CD000041.DBF") != std::string::npos;
  };
  // After the commit the disc row is only in the log, so the raw main file does not yet contain
  // the catalogue.
  recordDisc(lib, "CD000041.DBF", {fileEntry("/", "a.txt", 1, 1563000000)});
  EXPECT_FALSE(inDatabaseFile());
  // Each sighting is a commit of the disc table's page to the log.
  for (int n = 0; n < Library::kLogFramesCopied; ++n) {
    // The drive alternates between "F" and "E", so each sighting changes the disc row and commits
    // a new page.
    ASSERT_TRUE(lib.markSeen("CD000041.DBF", n % 2 ? "E" : "F", 0));
    // Halfway through, the log is still shorter than kLogFramesCopied, so this tidy() leaves it
    // uncopied.
    if (n == Library::kLogFramesCopied / 2) {
      lib.tidy();
      EXPECT_FALSE(inDatabaseFile());
    }
  }
  // The loop's last sightings are commits too, and commits never copy the log, so the catalogue is
  // still absent from the main file.
  EXPECT_FALSE(inDatabaseFile());
  lib.tidy();
  EXPECT_TRUE(inDatabaseFile());
}
