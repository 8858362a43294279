// The name lists' mirror: a search that takes its names from it answers
// exactly as one that reads the library, and one that cannot trust it (of
// another state of the library, damaged, half written) reads the library.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "NumberedDisc.h"
#include "core/ByteHash.h"
#include "core/ByteOrder.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"
#include "library/NameMirror.h"
#include "platform/FileFaults.h"

using namespace library;

namespace {

using Target = LibrarySearch::Target;

// Disc `catalogue` of `files` entries in a few folders, every fiftieth a
// directory; enough of them fill several packs.
void recordDisc(Library& lib, const std::string& catalogue, int files, const std::string& word) {
  DiscRecorder recorder(lib);
  ASSERT_TRUE(recorder.begin(catalogue));
  addNumberedEntries(recorder, files, word);
  ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true));
}

// Puts `bytes` in place of the file at `path` the way the program replaces
// it (a new file renamed over), so that a reader holding the old one mapped
// is not disturbed and maps the new one.
void replaceFile(const fs::path& path, const std::string& bytes) {
  const fs::path temporary = path.string() + ".test";
  std::ofstream(temporary, std::ios::binary) << bytes;
  fs::rename(temporary, path);
}

struct Answer {
  std::vector<std::string> rows;  // "id disc path/name size mtime", in delivered order
  uint64_t counted = 0;
  bool ok = true;
  bool usedMirror = false;
  bool operator==(const Answer& other) const {
    return rows == other.rows && counted == other.counted && ok == other.ok;
  }
};

std::ostream& operator<<(std::ostream& out, const Answer& answer) {
  return out << answer.rows.size() << " rows, " << answer.counted << " counted, ok " << answer.ok;
}

class MirrorFixture {
 public:
  MirrorFixture() {
    EXPECT_TRUE(writer_.openForWriting(folder_.libraryPath()).ok);
    recordDisc(writer_, "CD000001.DBF", 2500, "Harbour");
    recordDisc(writer_, "CD000002.DBF", 40, "Garden");
    recordDisc(writer_, "CD000003.DBF", 1200, "Mountain");
    EXPECT_TRUE(writer_.writeNameMirror());
    EXPECT_TRUE(reader_.openForReading(folder_.libraryPath()));
  }

  Library& writer() { return writer_; }
  Library& reader() { return reader_; }
  LibraryFolder& folder() { return folder_; }
  fs::path mirrorPath() const { return nameMirrorPath(folder_.libraryPath()); }

  // Delivered and counted, with the mirror (when there is one) or without.
  Answer search(const std::string& text, Target target, bool withMirror, const std::string& onlyDisc = "") {
    const NamePattern pattern(text, NamePattern::Case::Ignore);
    Answer answer;
    LibrarySearch search(reader_.database(), pattern, target, withMirror ? reader_.nameMirror() : nullptr);
    if (!onlyDisc.empty()) search.onlyDiscs([&](std::string_view disc) { return disc == onlyDisc; });
    answer.ok = search.run([&](const LibraryMatch& m) {
      answer.rows.push_back(std::to_string(m.id) + " " + std::string(m.disc) + " " +
                            LibrarySearch::joinPath(m.path, m.name) + " " + std::to_string(m.size) + " " +
                            std::to_string(m.mtime));
    });
    const bool delivered = search.usedMirror();
    answer.ok = search.count(answer.counted) && answer.ok;
    answer.usedMirror = delivered && search.usedMirror();
    return answer;
  }

  // The same from the file table, as any program reads it.
  Answer fromFileTable(const std::string& text, Target target, const std::string& onlyDisc = "") {
    const NamePattern pattern(text, NamePattern::Case::Ignore);
    Answer answer;
    Statement rows = reader_.database().prepare(
        "SELECT id, disc, path, name, size, mtime FROM file WHERE is_dir = 0 ORDER BY id");
    while (rows.step()) {
      const std::string full = LibrarySearch::joinPath(rows.text(2), rows.text(3));
      if (!pattern.matches(target == Target::Name ? std::string(rows.text(3)) : full)) continue;
      if (!onlyDisc.empty() && rows.text(1) != onlyDisc) continue;
      answer.rows.push_back(std::to_string(rows.integer(0)) + " " + std::string(rows.text(1)) + " " + full +
                            " " + std::to_string(rows.integer(4)) + " " + std::to_string(rows.integer(5)));
    }
    answer.counted = answer.rows.size();
    return answer;
  }

 private:
  LibraryFolder folder_;
  Library writer_;
  Library reader_;
};

struct PatternCase {
  const char* pattern;
  Target target;
  const char* onlyDisc;
};

const std::vector<PatternCase>& patternCases() {
  static const std::vector<PatternCase> cases = {
      {"*harbour*", Target::Name, ""},
      {"*holiday.mp4", Target::Name, ""},
      {"*.txt", Target::Name, "CD000003.DBF"},
      {"mountain 1199 notes.txt", Target::Name, ""},
      {"*", Target::Name, ""},
      {"g?r*", Target::Name, ""},
      {"*nothing of the kind*", Target::Name, ""},
      {"*/harbour folder 3/*", Target::PathAndName, ""},
      {"*folder 1/*7 holiday.mp4", Target::PathAndName, "CD000001.DBF"},
      {"/garden folder 0/garden 1 notes.txt", Target::PathAndName, ""},
  };
  return cases;
}

}  // namespace

TEST(NameMirror, AnswersAsTheLibraryAndTheFileTableDo) {
  MirrorFixture fixture;
  uint64_t total = 0;
  for (const PatternCase& c : patternCases()) {
    const Answer mirrored = fixture.search(c.pattern, c.target, true, c.onlyDisc);
    EXPECT_TRUE(mirrored.usedMirror) << c.pattern;
    EXPECT_EQ(mirrored, fixture.search(c.pattern, c.target, false, c.onlyDisc)) << c.pattern;
    EXPECT_EQ(mirrored, fixture.fromFileTable(c.pattern, c.target, c.onlyDisc)) << c.pattern;
    total += mirrored.counted;
  }
  EXPECT_GT(total, 3000u) << "the cases should find something";
}

TEST(NameMirror, OfAnotherStateOfTheLibraryIsNotUsed) {
  struct Case {
    const char* label;
    std::function<void(MirrorFixture&)> change;
  };
  const std::vector<Case> cases = {
      {"a disc recorded", [](MirrorFixture& f) { recordDisc(f.writer(), "CD000004.DBF", 300, "Harbour"); }},
      {"a disc removed", [](MirrorFixture& f) { EXPECT_TRUE(f.writer().removeDisc("CD000001.DBF")); }},
      // Another program's changes, through the triggers. A pack removed
      // takes its rows out of every answer: a count from the old mirror
      // would still find them.
      {"a pack deleted by Python's sqlite3",
       [](MirrorFixture& f) {
         EXPECT_EQ(f.folder().python(
                       "db.execute('DELETE FROM name_pack WHERE first_id = (SELECT max(first_id) FROM "
                       "name_pack WHERE disc = \"CD000001.DBF\")')\ndb.commit()\n"),
                   "");
       }},
      {"a pack's names changed by Python's sqlite3",
       [](MirrorFixture& f) {
         EXPECT_EQ(f.folder().python(
                       "db.execute(\"UPDATE name_pack SET names = CAST(replace(names, 'arbour', 'ARBOUX') AS "
                       "BLOB)\")\ndb.commit()\n"),
                   "");
       }},
      {"a pack inserted by Python's sqlite3",
       [](MirrorFixture& f) {
         EXPECT_EQ(
             f.folder().python("db.execute('INSERT INTO name_pack SELECT first_id + 1000000, disc, rows, "
                               "names, pack FROM name_pack WHERE first_id = (SELECT min(first_id) FROM "
                               "name_pack)')\ndb.commit()\n"),
             "");
       }},
  };
  for (const Case& c : cases) {
    MirrorFixture fixture;
    const std::string before = readWholeFile(fixture.mirrorPath());
    c.change(fixture);
    for (const PatternCase& p : patternCases()) {
      const Answer mirrored = fixture.search(p.pattern, p.target, true, p.onlyDisc);
      EXPECT_FALSE(mirrored.usedMirror) << c.label << ": " << p.pattern;
      EXPECT_EQ(mirrored, fixture.search(p.pattern, p.target, false, p.onlyDisc))
          << c.label << ": " << p.pattern;
    }
    // Written again, it is used again.
    EXPECT_TRUE(fixture.writer().writeNameMirror()) << c.label;
    EXPECT_NE(readWholeFile(fixture.mirrorPath()), before) << c.label;
    EXPECT_TRUE(fixture.search("*harbour*", Target::Name, true).usedMirror) << c.label;
  }
}

TEST(NameMirror, KeepsItsVersionThroughTriggersAddedToALibraryWithoutThem) {
  MirrorFixture fixture;
  // A library of this layout made before the mirror: no triggers, no value.
  EXPECT_EQ(
      fixture.folder().python("db.executescript('DROP TRIGGER name_pack_added; DELETE FROM meta WHERE key = "
                              "\"names_version\"')\n"),
      "");
  EXPECT_FALSE(fixture.search("*harbour*", Target::Name, true).usedMirror);
  // Opened for writing, it gets them, with a value no mirror has.
  Library again;
  ASSERT_TRUE(again.openForWriting(fixture.folder().libraryPath()).ok);
  EXPECT_EQ(
      fixture.folder().python("print(db.execute(\"SELECT count(*) FROM sqlite_master WHERE type = 'trigger' "
                              "AND tbl_name = 'name_pack'\").fetchone()[0])\n"),
      "3\n");
  EXPECT_FALSE(fixture.search("*harbour*", Target::Name, true).usedMirror);
  EXPECT_TRUE(again.writeNameMirror());
  EXPECT_TRUE(fixture.search("*harbour*", Target::Name, true).usedMirror);
}

TEST(NameMirror, DamagedIsRefusedAndTheLibraryAnswers) {
  // Offsets in the file (NameMirror.h): the header is 40 bytes, its pack
  // count at 16, the hash of what ends the file at 32; the file ends with
  // the disc names and an entry of 32 bytes a pack: first_id, list offset,
  // list bytes, rows...
  constexpr size_t kHeader = 40, kEntry = 32;
  const auto entryAt = [](std::string& bytes, size_t pack) {
    const uint32_t packs = getLe32(reinterpret_cast<const uint8_t*>(bytes.data()) + 16);
    EXPECT_LT(pack, packs);
    return reinterpret_cast<uint8_t*>(bytes.data()) + bytes.size() - kEntry * packs + kEntry * pack;
  };
  const auto listOffset = [&](std::string& bytes, size_t pack) { return getLe32(entryAt(bytes, pack) + 8); };
  // The directory's hash made to match its damage, so that the checks of
  // what it says are what refuses it.
  const auto rehash = [](std::string& b) {
    const auto* const bytes = reinterpret_cast<const uint8_t*>(b.data());
    const size_t tail = kEntry * getLe32(bytes + 16) + getLe32(bytes + 20);
    const uint64_t hash = core::hashBytes(std::string_view(b).substr(b.size() - tail));
    putLe32(reinterpret_cast<uint8_t*>(b.data()) + 32, static_cast<uint32_t>(hash));
    putLe32(reinterpret_cast<uint8_t*>(b.data()) + 36, static_cast<uint32_t>(hash >> 32));
  };
  struct Case {
    const char* label;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      // The last pack's rows taken for the ids after theirs: nothing but the
      // hash shows it.
      {"the last pack's first id moved on",
       [&](std::string& b) {
         ++entryAt(b, getLe32(reinterpret_cast<const uint8_t*>(b.data()) + 16) - 1)[0];
       }},
      {"cut short", [](std::string& b) { b.resize(b.size() - 100); }},
      {"no more than its header", [](std::string& b) { b.resize(kHeader - 1); }},
      {"another magic", [](std::string& b) { b[3] = 'X'; }},
      {"a list past the file's end",
       [&](std::string& b) {
         putLe32(entryAt(b, 2) + 16, static_cast<uint32_t>(b.size()));
         rehash(b);
       }},
      {"a list over the header",
       [&](std::string& b) {
         putLe32(entryAt(b, 1) + 8, 8);
         rehash(b);
       }},
      {"a list over the directory",
       [&](std::string& b) {
         putLe32(entryAt(b, 1) + 8,
                 static_cast<uint32_t>(entryAt(b, 0) - reinterpret_cast<uint8_t*>(b.data())));
         rehash(b);
       }},
      {"packs out of order",
       [&](std::string& b) {
         std::string first(reinterpret_cast<char*>(entryAt(b, 0)), kEntry);
         std::memcpy(entryAt(b, 0), entryAt(b, 1), kEntry);
         std::memcpy(entryAt(b, 1), first.data(), kEntry);
         rehash(b);
       }},
      {"a pack of no rows",
       [&](std::string& b) {
         putLe32(entryAt(b, 3) + 20, 0);
         rehash(b);
       }},
      {"a pack whose rows are not its list's",
       [&](std::string& b) {
         putLe32(entryAt(b, 4) + 20, 5);
         rehash(b);
       }},
      // Found only once the search has delivered rows from the packs before:
      // started again, it delivers none of them twice.
      {"a list whose last entry reaches past it",
       [&](std::string& b) {
         const uint32_t at = listOffset(b, 3);
         const uint32_t rows = getLe32(reinterpret_cast<const uint8_t*>(b.data()) + at + 4);
         putLe32(reinterpret_cast<uint8_t*>(b.data()) + at + 8 + 4 * rows, 0xFFFFFFF0u);
       }},
      {"zeros where a list was",
       [&](std::string& b) {
         const uint32_t at = listOffset(b, 3);
         std::memset(b.data() + at, 0, listOffset(b, 4) - at);
       }},
  };
  for (const Case& c : cases) {
    MirrorFixture fixture;
    std::string bytes = readWholeFile(fixture.mirrorPath());
    c.damage(bytes);
    replaceFile(fixture.mirrorPath(), bytes);
    for (const PatternCase& p : patternCases()) {
      const Answer mirrored = fixture.search(p.pattern, p.target, true, p.onlyDisc);
      EXPECT_EQ(mirrored, fixture.fromFileTable(p.pattern, p.target, p.onlyDisc))
          << c.label << ": " << p.pattern;
      EXPECT_TRUE(mirrored.ok) << c.label << ": " << p.pattern;
    }
    EXPECT_FALSE(fixture.search("*", Target::Name, true).usedMirror) << c.label;
  }
}

TEST(NameMirror, AWriteThatFailsLeavesTheOldFileAndNoOther) {
  struct Case {
    const char* label;
    FileOperation operation;
  };
  // A failed write stands for a kill during it, a failed rename for one
  // between the write and the rename.
  for (const Case& c : {Case{"write", FileOperation::Write}, Case{"rename", FileOperation::Rename}}) {
    MirrorFixture fixture;
    const std::string before = readWholeFile(fixture.mirrorPath());
    recordDisc(fixture.writer(), "CD000004.DBF", 300, "Harbour");
    injectFileFault(c.operation, 1, 28, "LIBRARY.NAM");
    EXPECT_FALSE(fixture.writer().writeNameMirror()) << c.label;
    clearFileFaults();
    EXPECT_EQ(readWholeFile(fixture.mirrorPath()), before) << c.label;
    EXPECT_FALSE(fs::exists(fixture.mirrorPath().string() + ".new")) << c.label;
    const Answer answer = fixture.search("*harbour*", Target::Name, true);
    EXPECT_FALSE(answer.usedMirror) << c.label;
    EXPECT_EQ(answer, fixture.fromFileTable("*harbour*", Target::Name)) << c.label;
  }
  // What a kill leaves under the temporary name is written over.
  MirrorFixture fixture;
  recordDisc(fixture.writer(), "CD000004.DBF", 300, "Harbour");
  std::ofstream(fixture.mirrorPath().string() + ".new") << "left by a kill";
  EXPECT_TRUE(fixture.writer().writeNameMirror());
  EXPECT_FALSE(fs::exists(fixture.mirrorPath().string() + ".new"));
  const Answer answer = fixture.search("*harbour*", Target::Name, true);
  EXPECT_TRUE(answer.usedMirror);
  EXPECT_EQ(answer, fixture.fromFileTable("*harbour*", Target::Name));
}

TEST(NameMirror, ALongLivedReaderMapsTheNewFile) {
  MirrorFixture fixture;
  EXPECT_TRUE(fixture.search("*harbour*", Target::Name, true).usedMirror);
  recordDisc(fixture.writer(), "CD000004.DBF", 300, "Harbour");
  EXPECT_FALSE(fixture.search("*harbour*", Target::Name, true).usedMirror);
  EXPECT_TRUE(fixture.writer().writeNameMirror());
  const Answer answer = fixture.search("*harbour*", Target::Name, true);
  EXPECT_TRUE(answer.usedMirror);
  EXPECT_EQ(answer, fixture.fromFileTable("*harbour*", Target::Name));
  // Deleted, it is simply not there.
  fs::remove(fixture.mirrorPath());
  EXPECT_FALSE(fixture.search("*harbour*", Target::Name, true).usedMirror);
  EXPECT_EQ(fixture.search("*harbour*", Target::Name, true),
            fixture.fromFileTable("*harbour*", Target::Name));
}

TEST(NameMirror, MirroringADamagedLibraryHidesNothing) {
  // The mirror copies the lists as they are: a library whose lists or packs
  // do not hold together fails the search with the mirror as without it.
  const char* const damages[] = {
      "UPDATE name_pack SET names = x'00' || substr(names, 2) WHERE first_id = (SELECT max(first_id) FROM "
      "name_pack)",
      "UPDATE name_pack SET pack = x'00' || substr(pack, 2)",
  };
  for (const char* damage : damages) {
    MirrorFixture fixture;
    ASSERT_TRUE(fixture.writer().database().execute(damage)) << damage;
    EXPECT_TRUE(fixture.writer().writeNameMirror()) << damage;
    const Answer mirrored = fixture.search("*", Target::Name, true);
    EXPECT_FALSE(mirrored.ok) << damage;
    EXPECT_EQ(mirrored, fixture.search("*", Target::Name, false)) << damage;
  }
}
