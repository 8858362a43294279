// The search: what the name index answers must be exactly what reading
// every row answers, for every kind of pattern.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"
#include "library/NameGrams.h"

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

TEST(LibrarySearch, NamesInLaterRunsOfALargeDiscAreFound) {
  LibraryFolder folder;
  Library lib;
  ASSERT_TRUE(lib.openForWriting(folder.libraryPath()).ok);
  const int files = static_cast<int>(kRunRowsWritten) * 4 + 100;
  {
    DiscRecorder recorder(lib);
    ASSERT_TRUE(recorder.begin("CD000001.DBF"));
    std::string name;
    for (int i = 0; i < files; ++i) {
      // A directory now and then, so that ids and files differ.
      LibraryEntry entry;
      entry.path = "/";
      name = "file number " + std::to_string(i) + (i % 1000 == 0 ? " dir" : ".dat");
      entry.name = name;
      entry.isDirectory = i % 1000 == 0;
      recorder.add(entry);
    }
    ASSERT_TRUE(recorder.commit(DiscPlace{}, true));
  }
  struct Case {
    const char* pattern;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"file number 0.dat", 0},                                    // a directory's name: not a file
      {"file number 1.dat", 1},     {"file number 16384.dat", 1},  // runs start every 16,384 ids
      {"file number 32767.dat", 1}, {"file number 32768.dat", 1},
      {"file number 65635.dat", 1},  // the very last
      {"*number 6563?.dat", 6},      // 65630 to 65635
      {"*number 1000?.dat", 9},      // 10000 is a directory
  };
  for (const Case& c : cases) {
    const NamePattern pattern(c.pattern, NamePattern::Case::Ignore);
    LibrarySearch search(lib.database(), pattern, LibrarySearch::Target::Name);
    size_t found = 0;
    ASSERT_TRUE(search.run([&](const LibraryMatch&) { ++found; })) << c.pattern;
    EXPECT_TRUE(search.usedIndex()) << c.pattern;
    EXPECT_EQ(found, c.count) << c.pattern;
  }
}
