#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "FileTimes.h"
#include "TempFolder.h"
#include "platform/DirectorySearch.h"
#include "platform/DosDateTime.h"

namespace {

class DirectorySearchTest : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  void file(const std::string& relative, const std::string& contents = "") const {
    std::ofstream(path(relative), std::ios::binary) << contents;
  }
  void dir(const std::string& relative) const { ASSERT_EQ(mkdir(path(relative).c_str(), 0755), 0); }
  void setLocalTime(const std::string& relative, int year, int month, int day, int h, int m, int s) const {
    ::setLocalTime(path(relative), year, month, day, h, m, s);
  }
  // Every entry of one directory by name.
  std::map<std::string, DirectoryEntry> list(const std::string& relative, const std::string& pattern = "*.*",
                                             uint8_t mask = kAttrDirectory | kAttrReadOnly) const {
    std::map<std::string, DirectoryEntry> found;
    DirectorySearch search;
    for (bool more = search.start(path(relative), pattern, mask); more; more = search.next()) {
      found[search.entry().name] = search.entry();
    }
    return found;
  }

  TempFolder temp_{"quennet-search"};
  std::string root_ = temp_.string();
};

// Walks the whole tree below a search depth first; returns the number of
// entries met, giving up (so that a failing test still ends) past `limit`.
int walk(DirectorySearch& search, int limit) {
  int count = 0;
  do {
    ++count;
    if (count > limit) return count;
    if (search.entry().attributes & kAttrDirectory) {
      DirectorySearch below;
      if (below.startBelow(search, "*.*", kAttrDirectory)) count += walk(below, limit - count);
    }
  } while (search.next());
  return count;
}

TEST_F(DirectorySearchTest, DescribesEntries) {
  file("A.TXT", "hello");
  dir("DOCS");
  file("RO.TXT");
  chmod(path("RO.TXT").c_str(), 0444);
  setLocalTime("A.TXT", 1994, 3, 15, 12, 34, 56);
  setLocalTime("DOCS", 2001, 1, 2, 9, 5, 1);
  const int big = open(path("BIG.ISO").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(big, 0);
  ASSERT_EQ(ftruncate(big, 3000000000LL), 0);  // sparse: a size past 32 bits
  close(big);

  auto found = list("");
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found["A.TXT"].size, 5u);
  EXPECT_EQ(found["A.TXT"].attributes, 0);
  EXPECT_EQ(found["A.TXT"].date, packDateTime(1994, 3, 15, 0, 0, 0).date);
  EXPECT_EQ(found["A.TXT"].time, packDateTime(1994, 3, 15, 12, 34, 56).time);
  EXPECT_EQ(found["DOCS"].attributes, kAttrDirectory);
  EXPECT_EQ(found["DOCS"].size, 0u);
  EXPECT_EQ(packedSeconds(found["DOCS"].time), 0);
  EXPECT_EQ(packedMinutes(found["DOCS"].time), 5);
  EXPECT_EQ(found["RO.TXT"].attributes, kAttrReadOnly);
  EXPECT_EQ(found["BIG.ISO"].size, 3000000000ULL);
}

TEST_F(DirectorySearchTest, YearsOutsideThePackedRangeGiveZero) {
  file("OLD.TXT");
  file("FAR.TXT");
  setLocalTime("OLD.TXT", 1975, 6, 1, 12, 0, 0);
  setLocalTime("FAR.TXT", 2108, 6, 1, 12, 0, 0);
  auto found = list("");
  for (const char* name : {"OLD.TXT", "FAR.TXT"}) {
    EXPECT_EQ(found[name].date, 0) << name;
    EXPECT_EQ(found[name].time, 0) << name;
  }
}

TEST_F(DirectorySearchTest, MaskAndPatternSelectEntries) {
  file("A.TXT");
  file("B.DOC");
  file("AB.TXT");
  dir("SUB.TXT");
  symlink("nowhere", path("DANGLING.TXT").c_str());
  EXPECT_EQ(list("", "*.*", 0).size(), 3u);  // no directories without the bit
  auto txt = list("", "*.TXT");
  EXPECT_EQ(txt.size(), 3u);
  EXPECT_TRUE(txt.count("SUB.TXT"));
  EXPECT_FALSE(txt.count("DANGLING.TXT"));
  auto one = list("", "?.TXT");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one.count("A.TXT"));
  EXPECT_TRUE(list("MISSING").empty());
}

TEST_F(DirectorySearchTest, OddNamesShowAsCodePage437AndStillLeadBelow) {
  dir("odd\xFFname");
  file("odd\xFFname/INSIDE.TXT", "x");
  DirectorySearch search;
  ASSERT_TRUE(search.start(root_, "*.*", kAttrDirectory));
  EXPECT_EQ(search.entry().name, "odd_name");
  EXPECT_EQ(search.entry().host(), "odd\xFFname");
  DirectorySearch below;
  ASSERT_TRUE(below.startBelow(search, "*.*", kAttrDirectory));
  EXPECT_EQ(below.entry().name, "INSIDE.TXT");
}

// One search's entry, filled again for each name: it says the name is the
// host name's own bytes for a name of printable ASCII alone, whatever came
// before it.
TEST_F(DirectorySearchTest, EachEntrySaysWhetherItsNameIsTheHostName) {
  const std::string names[] = {"plain name.txt", "tab\tname",   "odd\xFFname",
                               "Caf\xC3\xA9",    "PLAIN~2.TXT", "del\x7F"};
  for (const std::string& name : names) file(name);
  DirectorySearch search;
  int seen = 0;
  for (bool more = search.start(root_, "*.*", 0); more; more = search.next(), ++seen) {
    const DirectoryEntry& entry = search.entry();
    const bool plain = entry.host().find_first_of("\t\xFF\xC3\x7F") == std::string::npos;
    EXPECT_EQ(entry.nameIsHostName, plain) << entry.host();
    // A plain name's bytes are held once.
    if (plain) {
      EXPECT_EQ(entry.name, entry.host());
      EXPECT_TRUE(entry.hostName.empty());
    } else {
      EXPECT_EQ(&entry.host(), &entry.hostName);
    }
  }
  EXPECT_EQ(seen, 6);
}

// An entry read into a place of the caller's (a scan's batch item, which
// still holds an earlier entry) is described as next() describes it into the
// search's own: no field keeps what the place held before. Directories both described when
// listed and left for their opening; a link followed inside, names plain and
// odd, a read-only file.
TEST_F(DirectorySearchTest, AnEntryReadIntoAPlaceOfTheCallersIsWholeWhateverThePlaceHeld) {
  dir("SUB");
  file("SUB/INSIDE.TXT");
  file("plain.txt", "12345");
  file("odd\xFFname", "x");
  file("READONLY.TXT");
  ASSERT_EQ(chmod(path("READONLY.TXT").c_str(), 0444), 0);
  ASSERT_EQ(symlink("plain.txt", path("LINK.TXT").c_str()), 0);
  setLocalTime("plain.txt", 1999, 12, 31, 23, 59, 58);
  const auto same = [](const DirectoryEntry& a, const DirectoryEntry& b) {
    return a.name == b.name && a.hostName == b.hostName && a.size == b.size && a.attributes == b.attributes &&
           a.date == b.date && a.time == b.time && a.mtime == b.mtime && a.id == b.id &&
           a.linkTarget == b.linkTarget && a.described == b.described && a.nameIsHostName == b.nameIsHostName;
  };
  for (const bool late : {false, true}) {
    std::vector<DirectoryEntry> expected;
    DirectorySearch search;
    search.describeDirectoriesWhenOpened(late);
    for (bool more = search.start(root_, "*.*", kAttrDirectory | kAttrReadOnly); more; more = search.next())
      expected.push_back(search.entry());
    ASSERT_EQ(expected.size(), 5u);

    // A stranger: every field set to what no entry here has.
    DirectoryEntry stranger;
    stranger.name = stranger.hostName = std::string(200, 'Q');
    stranger.linkTarget = "/elsewhere";
    stranger.size = 999;
    stranger.attributes = 0xFF;
    stranger.date = stranger.time = 7;
    stranger.mtime = 7;
    stranger.id = FileId{7, 7};
    stranger.described = !late;
    stranger.nameIsHostName = false;
    // Each entry read into the stranger, or into the entry read before it
    // (as the items of a batch filled again hold earlier entries).
    for (const bool intoStranger : {true, false}) {
      DirectorySearch into;
      into.describeDirectoriesWhenOpened(late);
      ASSERT_TRUE(into.start(root_, "*.*", kAttrDirectory | kAttrReadOnly));
      std::vector<DirectoryEntry> got{into.entry()};
      for (;;) {
        DirectoryEntry place = intoStranger ? stranger : got.back();
        if (!into.next(place)) break;
        got.push_back(place);
      }
      ASSERT_EQ(got.size(), expected.size()) << "late " << late;
      for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(same(got[i], expected[i])) << "late " << late << ", entry " << expected[i].host();
    }
  }
}

TEST_F(DirectorySearchTest, LinkCyclesEnd) {
  dir("A");
  dir("A/B");
  file("A/B/F.TXT");
  ASSERT_EQ(symlink("..", path("A/B/UP").c_str()), 0);           // back to A
  ASSERT_EQ(symlink(root_.c_str(), path("A/ROOT").c_str()), 0);  // back to the top
  ASSERT_EQ(symlink(".", path("A/B/SELF").c_str()), 0);
  DirectorySearch search;
  ASSERT_TRUE(search.start(root_, "*.*", kAttrDirectory));
  // A, A/B, A/B/F.TXT, A/B/UP, A/B/SELF, A/ROOT: each met once, none entered.
  EXPECT_EQ(walk(search, 1000), 6);
}

TEST_F(DirectorySearchTest, LinkToASiblingIsFollowed) {
  dir("A");
  file("A/F.TXT");
  ASSERT_EQ(symlink("A", path("LINK").c_str()), 0);
  DirectorySearch search;
  ASSERT_TRUE(search.start(root_, "*.*", kAttrDirectory));
  EXPECT_EQ(walk(search, 1000), 4);  // A, A/F.TXT, LINK, LINK/F.TXT
}

// Every entry below a search as "path" (directories entered end with "/"),
// with the entry as described.
void collect(DirectorySearch& search, const std::string& prefix, std::map<std::string, DirectoryEntry>& out) {
  for (bool more = true; more; more = search.next()) {
    const DirectoryEntry entry = search.entry();
    out[prefix + entry.name] = entry;
    DirectorySearch below;
    const bool found = below.startBelow(search, "*.*", kAttrDirectory);
    if (below.entered()) out[prefix + entry.name + "/"] = entry;
    if (found) collect(below, prefix + entry.name + "/", out);
  }
}

TEST_F(DirectorySearchTest, LinksNeverLeadOffTheDrive) {
  dir("HOST");
  file("HOST/SECRET.TXT", "not on the disc");
  dir("DISC");
  dir("DISC/SUB");
  file("DISC/SUB/B.TXT", "b");
  const std::string outsideDirectory = "../HOST";
  const std::string outsideFile = "../HOST/SECRET.TXT";
  ASSERT_EQ(symlink(outsideDirectory.c_str(), path("DISC/TOHOST").c_str()), 0);
  ASSERT_EQ(symlink("/", path("DISC/TOSLASH").c_str()), 0);
  ASSERT_EQ(symlink(outsideFile.c_str(), path("DISC/SECRET.LNK").c_str()), 0);
  ASSERT_EQ(symlink("SUB", path("DISC/INSIDE").c_str()), 0);
  ASSERT_EQ(symlink(path("DISC/SUB").c_str(), path("DISC/ABSOLUTE").c_str()), 0);
  ASSERT_EQ(symlink("SUB/B.TXT", path("DISC/B.LNK").c_str()), 0);
  // The drive's root is itself a link, as a changer switching discs makes it.
  ASSERT_EQ(symlink("DISC", path("DRIVE").c_str()), 0);

  DirectorySearch search;
  ASSERT_TRUE(search.start(path("DRIVE"), "*.*", kAttrDirectory | kAttrReadOnly));
  std::map<std::string, DirectoryEntry> found;
  collect(search, "", found);

  struct Want {
    const char* path;
    bool directory;
    uint64_t size;  // for files
  };
  const Want wants[] = {
      {"TOHOST", false, outsideDirectory.size()},  // the link itself, never entered
      {"TOSLASH", false, 1},
      {"SECRET.LNK", false, outsideFile.size()},
      {"INSIDE/", true, 0},  // followed: inside the drive
      {"INSIDE/B.TXT", false, 1},
      {"ABSOLUTE/", true, 0},
      {"ABSOLUTE/B.TXT", false, 1},
      {"B.LNK", false, 1},  // a link to a file inside: the file's own size
      {"SUB/B.TXT", false, 1},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.path);
    auto it = found.find(w.path);
    ASSERT_NE(it, found.end());
    EXPECT_EQ((it->second.attributes & kAttrDirectory) != 0, w.directory);
    if (!w.directory) {
      EXPECT_EQ(it->second.size, w.size);
    }
  }
  for (const char* never : {"TOHOST/", "TOSLASH/", "TOHOST/SECRET.TXT"}) {
    EXPECT_EQ(found.count(never), 0u) << never;
  }
  // The nine above, and SUB, SUB/, INSIDE and ABSOLUTE as entries.
  EXPECT_EQ(found.size(), 13u);
}

}  // namespace
