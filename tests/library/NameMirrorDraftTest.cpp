// The mirror drafted while a disc is recorded: after the commit it is byte
// for byte the mirror written from the library, and a draft that cannot be
// trusted (of another state, rolled back, failing) leaves the old mirror
// or none, never a wrong one, and no file of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "NumberedDisc.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"
#include "library/NameMirror.h"
#include "platform/FileFaults.h"

using namespace library;

namespace {

// Adds `files` entries of disc `catalogue` (every fiftieth a directory) to
// `recorder`, begun with a draft of the mirror.
void addEntries(DiscRecorder& recorder, const std::string& catalogue, int files, const std::string& word) {
  ASSERT_TRUE(recorder.begin(catalogue, DiscRecorder::Mirror::Draft));
  addNumberedEntries(recorder, files, word);
}

// Records the disc as a check does: committed, then the mirror brought up
// to it from the draft.
bool recordDisc(Library& lib, const std::string& catalogue, int files, const std::string& word) {
  DiscRecorder recorder(lib);
  addEntries(recorder, catalogue, files, word);
  if (!recorder.commitRows(DiscPlace{"E", 0}, true)) return false;
  lib.tidy();
  return recorder.writeNameMirror();
}

class DraftFixture {
 public:
  DraftFixture() { EXPECT_TRUE(library_.openForWriting(folder_.libraryPath()).ok); }

  Library& library() { return library_; }
  fs::path mirrorPath() const { return library_.mirrorPath(); }
  fs::path draftPath() const { return nameMirrorDraftPath(library_.mirrorPath()); }

  // The mirror as the writer makes it from the library now.
  std::string fromLibrary() {
    const fs::path path = folder_.folder() / "EXPECTED.NAM";
    fs::remove(path);
    EXPECT_TRUE(writeNameMirror(library_.database(), path.string()));
    return readWholeFile(path);
  }

  // The rows of `pattern`, through the mirror (when it is of the library's
  // state) or through the library alone; "!" at the end when it failed.
  std::vector<std::string> search(const std::string& pattern, bool withMirror, bool* usedMirror = nullptr) {
    const NamePattern names(pattern, NamePattern::Case::Ignore);
    LibrarySearch search(library_.database(), names, LibrarySearch::Target::Name,
                         withMirror ? library_.nameMirror() : nullptr);
    std::vector<std::string> rows;
    const bool ok = search.run([&](const LibraryMatch& m) {
      rows.push_back(std::to_string(m.id) + " " + std::string(m.disc) + " " + std::string(m.name));
    });
    if (!ok) rows.push_back("!");
    if (usedMirror) *usedMirror = search.usedMirror();
    return rows;
  }

 private:
  LibraryFolder folder_;
  Library library_;
};

}  // namespace

TEST(NameMirrorDraft, IsTheMirrorTheLibraryWouldGive) {
  struct Case {
    const char* label;
    // The discs the library holds before, and after how many of them its
    // mirror was last written: all (it is current) or fewer (it is stale,
    // and the draft must not be used).
    std::vector<std::pair<const char*, int>> before;
    size_t mirroredAfter;
    const char* disc;
    int files;
  };
  const std::vector<Case> cases = {
      {"fresh library", {}, 0, "CD000001.DBF", 2500},
      {"current mirror", {{"CD000001.DBF", 2500}, {"CD000002.DBF", 40}}, 2, "CD000003.DBF", 1200},
      {"disc catalogued again",
       {{"CD000001.DBF", 900}, {"CD000002.DBF", 2500}, {"CD000003.DBF", 700}},
       3,
       "CD000002.DBF",
       1100},
      {"last disc catalogued again", {{"CD000001.DBF", 900}, {"CD000002.DBF", 700}}, 2, "CD000002.DBF", 30},
      {"first disc catalogued again",
       {{"CD000001.DBF", 900}, {"CD000002.DBF", 700}},
       2,
       "CD000001.DBF",
       3000},
      {"stale mirror", {{"CD000001.DBF", 900}, {"CD000002.DBF", 500}}, 1, "CD000003.DBF", 800},
  };
  for (const Case& c : cases) {
    DraftFixture fixture;
    for (size_t d = 0; d < c.before.size(); ++d) {
      DiscRecorder recorder(fixture.library());
      ASSERT_TRUE(recorder.begin(c.before[d].first));
      for (int i = 0; i < c.before[d].second; ++i) {
        const std::string name = "Garden " + std::to_string(i) + " " + c.before[d].first;
        LibraryEntry entry;
        entry.path = "/";
        entry.name = name;
        recorder.add(entry);
      }
      ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true)) << c.label;
      if (d + 1 == c.mirroredAfter) {
        ASSERT_TRUE(fixture.library().writeNameMirror()) << c.label;
      }
    }
    // Where the draft holds, the mirror is not written from the library
    // (whose writer would fail here); where it does not, no draft is even
    // made.
    const bool drafted = c.mirroredAfter == c.before.size();
    if (drafted) {
      injectFileFault(FileOperation::Rename, 1, 28, ".new");
    } else {
      injectFileFault(FileOperation::Open, 1, 28, ".draft");
    }
    EXPECT_TRUE(recordDisc(fixture.library(), c.disc, c.files, "Harbour")) << c.label;
    EXPECT_EQ(waitingFileFaults(), 1) << c.label;
    clearFileFaults();
    EXPECT_EQ(readWholeFile(fixture.mirrorPath()), fixture.fromLibrary()) << c.label;
    EXPECT_EQ(mirroredVersion(fixture.mirrorPath()), readNamesVersion(fixture.library().database()))
        << c.label;
    EXPECT_FALSE(fs::exists(fixture.draftPath())) << c.label;
    bool usedMirror = false;
    EXPECT_EQ(fixture.search("*a*", true, &usedMirror), fixture.search("*a*", false)) << c.label;
    EXPECT_TRUE(usedMirror) << c.label;
  }
}

TEST(NameMirrorDraft, ADiscRolledBackLeavesTheOldMirrorAndNoDraft) {
  DraftFixture fixture;
  ASSERT_TRUE(recordDisc(fixture.library(), "CD000001.DBF", 1500, "Harbour"));
  const std::string before = readWholeFile(fixture.mirrorPath());
  {
    // Destroyed without its commit: the check stopped during the scan.
    DiscRecorder recorder(fixture.library());
    addEntries(recorder, "CD000002.DBF", 3000, "Mountain");
    recorder.finishRows();
    EXPECT_TRUE(fs::exists(fixture.draftPath()));
  }
  EXPECT_FALSE(fs::exists(fixture.draftPath()));
  EXPECT_EQ(readWholeFile(fixture.mirrorPath()), before);
  {
    // A recorder that fails (an entry after the disc's last) is not
    // committed, and its mirror is written from the library, unchanged.
    DiscRecorder recorder(fixture.library());
    addEntries(recorder, "CD000001.DBF", 700, "Mountain");
    recorder.finishRows();
    recorder.add(LibraryEntry{"/", "late"});
    EXPECT_FALSE(recorder.commitRows(DiscPlace{"E", 0}, true));
    EXPECT_TRUE(recorder.writeNameMirror());
  }
  EXPECT_FALSE(fs::exists(fixture.draftPath()));
  EXPECT_EQ(readWholeFile(fixture.mirrorPath()), before);
  bool usedMirror = false;
  EXPECT_EQ(fixture.search("*harbour*", true, &usedMirror), fixture.search("*harbour*", false));
  EXPECT_TRUE(usedMirror);
}

TEST(NameMirrorDraft, AFaultLeavesTheOldMirrorOrNoneNeverAWrongOne) {
  struct Case {
    const char* label;
    FileOperation operation;
    int nth;
    const char* pathPart;
    int files;  // of the disc recorded; enough for its lists to be written before the commit
  };
  const std::vector<Case> cases = {
      {"draft not made", FileOperation::Open, 1, ".draft", 500},
      {"old mirror not opened", FileOperation::Open, 1, "LIBRARY.NAM", 500},
      {"write while recording", FileOperation::Write, 2, ".draft", 60000},
      {"copy of the kept lists", FileOperation::Write, 1, ".draft", 500},
      {"the new disc's lists", FileOperation::Write, 2, ".draft", 500},
      {"the header", FileOperation::Write, 3, ".draft", 500},
      {"reading the kept lists", FileOperation::Read, 2, "LIBRARY.NAM", 500},
      {"the old mirror's version at the end", FileOperation::Read, 3, "LIBRARY.NAM", 500},
      {"rename", FileOperation::Rename, 1, ".draft", 500},
  };
  for (const bool fallbackFails : {false, true}) {
    for (const Case& c : cases) {
      const std::string label = std::string(c.label) + (fallbackFails ? ", and the fallback" : "");
      DraftFixture fixture;
      ASSERT_TRUE(recordDisc(fixture.library(), "CD000001.DBF", 2000, "Harbour"));
      ASSERT_TRUE(recordDisc(fixture.library(), "CD000002.DBF", 900, "Garden"));
      const std::string before = readWholeFile(fixture.mirrorPath());
      injectFileFault(c.operation, c.nth, 28, c.pathPart);
      // The writer from the library fails too: the old mirror must stay.
      if (fallbackFails) injectFileFault(FileOperation::Rename, 1, 28, ".new");
      recordDisc(fixture.library(), "CD000001.DBF", c.files, "Mountain");
      EXPECT_EQ(waitingFileFaults(), 0) << label;
      clearFileFaults();
      EXPECT_FALSE(fs::exists(fixture.draftPath())) << label;
      EXPECT_FALSE(fs::exists(fixture.mirrorPath().string() + ".new")) << label;
      const std::string after = readWholeFile(fixture.mirrorPath());
      EXPECT_TRUE(after == before || after == fixture.fromLibrary() || !fs::exists(fixture.mirrorPath()))
          << label;
      EXPECT_EQ(fixture.search("*o*", true), fixture.search("*o*", false)) << label;
    }
  }
}
