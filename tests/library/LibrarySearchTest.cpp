// The search: what the name index answers must be exactly what reading
// every row answers, for every kind of pattern.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"
#include "library/NameGrams.h"
#include "library/NameRunMerge.h"

using namespace library;

namespace {

struct Sample {
  std::string disc, path, name;
  bool isDirectory = false;
};

const std::vector<Sample>& samples() {
  static const std::vector<Sample> all = {
      {"CD000001.DBF", "/", "Holiday video 2019.mp4"},
      {"CD000001.DBF", "/", "holiday VIDEO 2020.MP4"},
      {"CD000001.DBF", "/", "Videos", true},
      {"CD000001.DBF", "/Videos", "Wedding video (full length).mkv"},
      {"CD000001.DBF", "/Videos", "README.TXT"},
      {"CD000002.DBF", "/", "README.TXT"},
      {"CD000002.DBF", "/", "docs", true},
      {"CD000002.DBF", "/docs", "manual.txt"},
      {"CD000002.DBF", "/docs", "Caf\xC3\xA9 menu.pdf"},
      {"CD000002.DBF", "/docs", "aaaa"},
      {"CD000002.DBF", "/docs", "video"},
      {"CD000003.DBF", "/", "vid"},
      {"CD000003.DBF", "/", "videovideo.avi"},
      {"CD000003.DBF", "/", "ab"},
  };
  return all;
}

class SearchFixture {
 public:
  SearchFixture() {
    EXPECT_TRUE(lib_.openForWriting(folder_.libraryPath()).ok);
    std::string disc;
    std::unique_ptr<DiscRecorder> recorder;
    for (const Sample& s : samples()) {
      if (s.disc != disc) {
        if (recorder) {
          EXPECT_TRUE(recorder->commit(DiscPlace{"E", 0}, true));
        }
        recorder = std::make_unique<DiscRecorder>(lib_);
        EXPECT_TRUE(recorder->begin(s.disc));
        disc = s.disc;
      }
      LibraryEntry entry;
      entry.path = s.path;
      entry.name = s.name;
      entry.isDirectory = s.isDirectory;
      recorder->add(entry);
    }
    EXPECT_TRUE(recorder->commit(DiscPlace{"E", 0}, true));
  }

  // "disc:path/name" of every match, and whether the index answered.
  std::set<std::string> search(const std::string& text, LibrarySearch::Target target, bool exactCase,
                               bool* usedIndex = nullptr) {
    const NamePattern pattern(text, exactCase ? NamePattern::Case::Exact : NamePattern::Case::Ignore);
    LibrarySearch search(lib_.database(), pattern, target);
    std::set<std::string> found;
    EXPECT_TRUE(search.run([&](const LibraryMatch& m) {
      found.insert(std::string(m.disc) + ":" + LibrarySearch::joinPath(m.path, m.name));
    }));
    if (usedIndex) *usedIndex = search.usedIndex();
    uint64_t counted = 0;
    EXPECT_TRUE(search.count(counted)) << text;
    EXPECT_EQ(counted, found.size()) << text << " counted";
    return found;
  }

  // The same answer by the pattern alone over the samples.
  static std::set<std::string> expected(const std::string& text, LibrarySearch::Target target,
                                        bool exactCase) {
    const NamePattern pattern(text, exactCase ? NamePattern::Case::Exact : NamePattern::Case::Ignore);
    std::set<std::string> found;
    for (const Sample& s : samples()) {
      const std::string full = LibrarySearch::joinPath(s.path, s.name);
      if (s.isDirectory) continue;
      if (pattern.matches(target == LibrarySearch::Target::Name ? s.name : full))
        found.insert(s.disc + ":" + full);
    }
    return found;
  }

  Library& library() { return lib_; }

 private:
  LibraryFolder folder_;
  Library lib_;
};

}  // namespace

TEST(LibrarySearch, IndexAnswersEqualEveryRowRead) {
  SearchFixture fixture;
  struct Case {
    const char* pattern;
    LibrarySearch::Target target;
    bool exactCase;
    bool index;    // whether the name index can answer
    size_t count;  // matches expected
  };
  using T = LibrarySearch::Target;
  const std::vector<Case> cases = {
      {"*video*", T::Name, false, true, 5},
      {"*VIDEO*", T::Name, true, true, 1},
      {"*video*", T::Name, true, true, 4},
      {"holiday video 2019.mp4", T::Name, false, true, 1},
      {"readme.txt", T::Name, false, true, 2},
      {"*.txt", T::Name, false, true, 3},
      {"*aaa*", T::Name, false, true, 1},
      {"vid", T::Name, false, true, 1},
      {"*caf\xC3\xA9*", T::Name, false, true, 1},
      {"*CAF\xC3\x89*", T::Name, false, true, 1},
      {"*CAF\xC3\x89*", T::Name, true, true, 0},
      {"*.mp?", T::Name, false, true, 2},
      {"*.m??", T::Name, false, false, 3},
      {"*.MP4", T::Name, false, true, 2},
      {"*", T::Name, false, false, 12},
      {"a?", T::Name, false, false, 1},
      {"*nothing like it*", T::Name, false, true, 0},
      {"*/videos/*", T::PathAndName, false, false, 2},
      {"*/docs/*.txt", T::PathAndName, false, true, 1},
      {"/readme.txt", T::PathAndName, false, true, 1},
      {"/docs/manual.txt", T::PathAndName, false, true, 1},
      {"*s/man*", T::PathAndName, false, false, 1},
      {"*o/*", T::PathAndName, false, false, 0},
  };
  for (const Case& c : cases) {
    bool usedIndex = false;
    const std::set<std::string> found = fixture.search(c.pattern, c.target, c.exactCase, &usedIndex);
    EXPECT_EQ(found, SearchFixture::expected(c.pattern, c.target, c.exactCase)) << c.pattern;
    EXPECT_EQ(found.size(), c.count) << c.pattern;
    EXPECT_EQ(usedIndex, c.index) << c.pattern;
  }
}

namespace {

// Disc `catalogue` of `files` entries "file number N.dat" in the root, every
// thousandth of them a directory (so that ids and files differ).
void recordNumberedDisc(Library& lib, const std::string& catalogue, int files) {
  DiscRecorder recorder(lib);
  ASSERT_TRUE(recorder.begin(catalogue));
  std::string name;
  for (int i = 0; i < files; ++i) {
    LibraryEntry entry;
    entry.path = "/";
    name = "file number " + std::to_string(i) + (i % 1000 == 0 ? " dir" : ".dat");
    entry.name = name;
    entry.isDirectory = i % 1000 == 0;
    recorder.add(entry);
  }
  ASSERT_TRUE(recorder.commit(DiscPlace{}, true));
}

struct CountCase {
  const char* pattern;
  size_t count;
};

void expectCounts(Library& lib, const std::vector<CountCase>& cases) {
  for (const CountCase& c : cases) {
    const NamePattern pattern(c.pattern, NamePattern::Case::Ignore);
    LibrarySearch search(lib.database(), pattern, LibrarySearch::Target::Name);
    size_t found = 0;
    ASSERT_TRUE(search.run([&](const LibraryMatch&) { ++found; })) << c.pattern;
    EXPECT_TRUE(search.usedIndex()) << c.pattern;
    EXPECT_EQ(found, c.count) << c.pattern;
  }
}

// "first_id-last_id:level" of every run in id order.
std::string runsOf(Library& lib) {
  Statement runs = lib.database().prepare("SELECT first_id, last_id, level FROM name_run ORDER BY first_id");
  std::string text;
  while (runs.step())
    text += std::to_string(runs.integer(0)) + "-" + std::to_string(runs.integer(1)) + ":" +
            std::to_string(runs.integer(2)) + " ";
  return text;
}

}  // namespace

TEST(LibrarySearch, NamesInLaterRunsOfALargeDiscAreFound) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  // Eight spans and part of a ninth: the eight written as one run of level
  // 1, the last one as a run of its own.
  static_assert(65636 / kRunRowsWritten == kRunsMerged, "the runs of the disc");
  recordNumberedDisc(lib, "CD000001.DBF", 65636);
  EXPECT_EQ(runsOf(lib), "2-65537:1 65538-65636:0 ");
  expectCounts(lib, {
                        {"file number 0.dat", 0},  // a directory's name
                        {"file number 1.dat", 1},
                        {"file number 16384.dat", 1},  // spans every 8,192 ids
                        {"file number 32767.dat", 1},
                        {"file number 32768.dat", 1},
                        {"file number 65635.dat", 1},  // the very last
                        {"*number 6563?.dat", 6},      // 65630 to 65635
                        {"*number 1000?.dat", 9},      // 10000 is a directory
                    });
}

TEST(LibrarySearch, ALargeDiscCompletesTheTierOfRunsTheLibraryEndsWith) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  // Three small discs end the library with three runs of level 0; a disc of
  // fourteen spans then writes five of them as runs of level 0 (a tier of
  // eight, merged after its commit), the next eight as one run of level 1
  // and the last as a run of level 0: the levels never rise along the ids.
  for (const char* small : {"CD000001.DBF", "CD000002.DBF", "CD000003.DBF"})
    recordNumberedDisc(lib, small, 10);
  const int files = static_cast<int>(13 * kRunRowsWritten + 100);
  recordNumberedDisc(lib, "CD000004.DBF", files);
  EXPECT_EQ(runsOf(lib), "2-40991:1 40992-106527:1 106528-106626:0 ");
  expectCounts(lib,
               {
                   {"file number 1.dat", 4},  // on every disc
                   {"file number 9.dat", 4},
                   {"file number 10.dat", 1},
                   {"file number 40929.dat", 1},  // the last id of the merged tier, the first of the next
                   {"file number 40930.dat", 1},
                   {"file number 106487.dat", 1},  // the last of the run of level 1, the first after
                   {"file number 106488.dat", 1},
                   {"*number 10649?.dat", 10},
                   {"*number 106515.dat", 1},  // the very last
               });
}

// Names of 200 bytes: a span ends well before 8,192 ids (its trigrams would
// take too much memory to sort), and the spans are written as runs of level
// 0 rather than kept for one of level 1. Every name is found all the same.
TEST(LibrarySearch, LongNamesEndTheirSpansSoonerAndAreFound) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  std::mt19937 random(42);
  std::vector<std::string> names;
  {
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000001.DBF"));
    for (int i = 0; i < 20000; ++i) {
      std::string name = std::to_string(i) + " ";
      while (name.size() < 200) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
      names.push_back(name);
      LibraryEntry entry;
      entry.path = "/";
      entry.name = names.back();
      recorder.add(entry);
    }
    ASSERT_TRUE(recorder.commit(DiscPlace{}, true));
  }
  Statement runs =
      lib.database().prepare("SELECT count(*), max(last_id - first_id + 1), max(level) FROM name_run");
  ASSERT_TRUE(runs.step());
  EXPECT_GE(runs.integer(0), 3);
  EXPECT_LT(runs.integer(1), kRunRowsWritten);
  EXPECT_EQ(runs.integer(2), 0);
  std::vector<CountCase> cases;
  for (const int i : {0, 1, 4999, 5000, 12345, 19999}) cases.push_back({names[i].c_str(), 1});
  // A piece that many names hold, across every run.
  const std::string piece = names[7].substr(100, 3);
  size_t holding = 0;
  for (const std::string& name : names) holding += name.find(piece) != std::string::npos ? 1 : 0;
  const std::string pattern = "*" + piece + "*";
  cases.push_back({pattern.c_str(), holding});
  expectCounts(lib, cases);
}

namespace {

// A library of many discs, some catalogued again (their old rows removed,
// their ids left in merged runs), searched both ways: by the index and
// packs, and by reading every file row through SQL.
class OracleLibrary {
 public:
  OracleLibrary() {
    EXPECT_TRUE(lib_.openForWriting(folder_.libraryPath()).ok);
    std::mt19937 random(20261214);
    for (int round = 0; round < 40; ++round) {
      // Discs 0 to 29, the first ten of them recorded again later on.
      const int disc = round < 30 ? round : (round - 30);
      recordDisc(disc, random);
    }
  }

  Library& library() { return lib_; }
  LibraryFolder& folder() { return folder_; }

  // "disc:path/name" of every match, in the order delivered.
  std::vector<std::string> search(const std::string& text, LibrarySearch::Target target, bool exactCase,
                                  bool* ok = nullptr) {
    const NamePattern pattern(text, exactCase ? NamePattern::Case::Exact : NamePattern::Case::Ignore);
    LibrarySearch search(lib_.database(), pattern, target);
    std::vector<std::string> found;
    const bool ran = search.run([&](const LibraryMatch& m) {
      found.push_back(std::string(m.disc) + ":" + LibrarySearch::joinPath(m.path, m.name) + " " +
                      std::to_string(m.size) + " " + std::to_string(m.mtime));
    });
    if (ok) *ok = ran;
    // Counted, by name from the name lists alone, the same rows.
    uint64_t counted = 0;
    if (ran && search.count(counted)) {
      EXPECT_EQ(counted, found.size()) << text << " counted";
    }
    return found;
  }

  // The same from every file row, in row order.
  std::vector<std::string> readEveryRow(const std::string& text, LibrarySearch::Target target,
                                        bool exactCase) {
    const NamePattern pattern(text, exactCase ? NamePattern::Case::Exact : NamePattern::Case::Ignore);
    Statement rows = lib_.database().prepare(
        "SELECT disc, path, name, size, mtime FROM file WHERE is_dir = 0 ORDER BY id");
    std::vector<std::string> found;
    while (rows.step()) {
      const std::string full = LibrarySearch::joinPath(rows.text(1), rows.text(2));
      if (pattern.matches(target == LibrarySearch::Target::Name ? std::string(rows.text(2)) : full))
        found.push_back(std::string(rows.text(0)) + ":" + full + " " + std::to_string(rows.integer(3)) + " " +
                        std::to_string(rows.integer(4)));
    }
    EXPECT_EQ(rows.lastResult(), SQLITE_DONE);
    return found;
  }

 private:
  void recordDisc(int disc, std::mt19937& random) {
    static const std::vector<std::string> words = {"Holiday",     "video",       "HARBOUR", "sunset",
                                                   "Caf\xC3\xA9", "CAF\xC3\x89", "report",  "draft",
                                                   "x",           "ab",          "vid"};
    static const std::vector<std::string> extensions = {".mp4", ".MP4", ".txt", ".jpg", ""};
    char name[16];
    std::snprintf(name, sizeof name, "CD%06d.DBF", disc);
    DiscRecorder recorder(lib_);
    ASSERT_TRUE(recorder.begin(name));
    const int directories = 1 + static_cast<int>(random() % 4);
    const int files = 5 + static_cast<int>(random() % 120);
    std::string path = "/", file;
    for (int i = 0; i < files; ++i) {
      if (i % (files / directories + 1) == 0) {
        const std::string directory = words[random() % words.size()] + " " + std::to_string(i);
        LibraryEntry entry;
        entry.path = "/";
        entry.name = directory;
        entry.isDirectory = true;
        recorder.add(entry);
        path = "/" + directory;
      }
      file.clear();
      const int count = 1 + static_cast<int>(random() % 4);
      for (int w = 0; w < count; ++w) file += (w ? " " : "") + words[random() % words.size()];
      file += extensions[random() % extensions.size()];
      LibraryEntry entry;
      entry.path = path;
      entry.name = file;
      entry.size = random() % 100000;
      entry.mtime = 1500000000 + static_cast<int64_t>(random() % 1000000);
      recorder.add(entry);
    }
    ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true));
  }

  LibraryFolder folder_;
  Library lib_;
};

}  // namespace

TEST(LibrarySearch, IndexAndPacksAnswerAsEveryRowDoesAfterMergesAndReplacedDiscs) {
  OracleLibrary oracle;
  // Forty recordings of thirty discs: the runs were merged by tiers, and
  // the ten discs recorded twice left their old ids in merged runs.
  const std::string runs =
      oracle.folder().python("print(db.execute('SELECT count(*), max(level) FROM name_run').fetchone())");
  EXPECT_EQ(runs.substr(0, 1), "(") << runs;
  Statement levels = oracle.library().database().prepare("SELECT count(*), max(level) FROM name_run");
  ASSERT_TRUE(levels.step());
  EXPECT_GE(levels.integer(1), 1) << "no run was merged";
  EXPECT_LT(levels.integer(0), kRunsMerged * (levels.integer(1) + 1)) << "tiers left unmerged";

  using T = LibrarySearch::Target;
  struct Case {
    const char* pattern;
    T target;
    bool exactCase;
  };
  const std::vector<Case> cases = {
      {"*video*", T::Name, false},
      {"*VIDEO*", T::Name, true},
      {"*harbour sunset*", T::Name, false},
      {"*.mp4", T::Name, false},
      {"*.MP4", T::Name, true},
      {"*caf\xC3\xA9*", T::Name, false},
      {"*CAF\xC3\x89*", T::Name, true},
      {"holiday video.mp4", T::Name, false},
      {"x", T::Name, false},
      {"vid*", T::Name, false},
      {"*ab ab*", T::Name, false},
      {"*", T::Name, false},
      {"?? x*", T::Name, false},
      {"*nothing like it*", T::Name, false},
      {"/draft*/*", T::PathAndName, false},
      {"*/report*/*.jpg", T::PathAndName, false},
      {"*sunset", T::PathAndName, false},
      {"*o/*", T::PathAndName, false},
  };
  size_t total = 0;
  for (const Case& c : cases) {
    bool ok = false;
    const std::vector<std::string> found = oracle.search(c.pattern, c.target, c.exactCase, &ok);
    EXPECT_TRUE(ok) << c.pattern;
    EXPECT_EQ(found, oracle.readEveryRow(c.pattern, c.target, c.exactCase)) << c.pattern;
    total += found.size();
  }
  EXPECT_GT(total, 1000u) << "the cases should find something";
}

TEST(LibrarySearch, DamagedListsAndPacksAreErrorsNeverOtherAnswers) {
  struct Case {
    const char* label;
    const char* damage;   // SQL run on the library
    const char* pattern;  // a search that reads what was damaged
  };
  const std::vector<Case> cases = {
      {"a list cut short", "UPDATE name_gram SET ids = substr(ids, 1, length(ids) - 1) WHERE length(ids) > 3",
       "*video*"},
      {"a list reaching past its run", "UPDATE name_gram SET ids = x'FFFFFFFF0F'", "*video*"},
      {"a list out of order", "UPDATE name_gram SET ids = x'0100'", "*video*"},
      {"a pack with another magic", "UPDATE name_pack SET pack = x'00' || substr(pack, 2)", "*video*"},
      {"a pack cut short", "UPDATE name_pack SET pack = substr(pack, 1, length(pack) / 2)", "*"},
      {"a pack of fewer rows", "UPDATE name_pack SET rows = rows + 1", "*.mp4"},
      {"a name list with another magic", "UPDATE name_pack SET names = x'00' || substr(names, 2)", "*video*"},
      {"a name list cut short", "UPDATE name_pack SET names = substr(names, 1, length(names) / 2)", "*"},
      // The first row of every disc is a directory; its entry's kind byte
      // follows the header (8 bytes) and the offsets (4 a row and one more).
      {"a directory listed as a file",
       "UPDATE name_pack SET names = substr(names, 1, 8 + 4 * (rows + 1)) || x'00' || "
       "substr(names, 8 + 4 * (rows + 1) + 2)",
       "*"},
      {"an entry of no kind",
       "UPDATE name_pack SET names = substr(names, 1, 8 + 4 * (rows + 1)) || x'07' || "
       "substr(names, 8 + 4 * (rows + 1) + 2)",
       "*"},
  };
  for (const Case& c : cases) {
    OracleLibrary oracle;
    ASSERT_TRUE(oracle.library().database().execute(c.damage)) << c.label;
    bool ok = true;
    const std::vector<std::string> found = oracle.search(c.pattern, LibrarySearch::Target::Name, false, &ok);
    EXPECT_FALSE(ok) << c.label << ": " << found.size() << " matches";
  }
}
