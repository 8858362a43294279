// The pack cursor: whether it brings each pack's whole name list along or
// reads only the entries asked for, it finds the same packs and the same
// rows, and refuses the same damage.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "LibraryTestSupport.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/PackCursor.h"

using namespace library;

namespace {

using Reading = PackCursor::NameReading;

// Disc `catalogue` of `files` entries in two folders, the names growing
// longer along the disc (so its packs hold different numbers of rows),
// every fiftieth a directory.
void recordDisc(Library& lib, const std::string& catalogue, int files, const std::string& word) {
  DiscRecorder recorder(lib);
  ASSERT_TRUE(recorder.begin(catalogue));
  std::string name;
  for (int i = 0; i < files; ++i) {
    LibraryEntry entry;
    entry.path = i < files / 2 ? "/" : "/second half";
    name = word + " " + std::to_string(i) + std::string(static_cast<size_t>(i / 40), 'x');
    entry.name = name;
    entry.isDirectory = i % 50 == 0;
    entry.size = i;
    entry.mtime = 1500000000 + i;
    recorder.add(entry);
  }
  ASSERT_TRUE(recorder.commit(DiscPlace{"E", 0}, true));
}

class PackLibrary {
 public:
  PackLibrary() {
    EXPECT_TRUE(lib_.openForWriting(folder_.libraryPath()).ok);
    // The first disc recorded again: its first rows' ids are held by no
    // pack any more.
    recordDisc(lib_, "CD000001.DBF", 3000, "first");
    recordDisc(lib_, "CD000002.DBF", 2000, "second");
    recordDisc(lib_, "CD000001.DBF", 3000, "again");
  }

  Library& library() { return lib_; }

  // Each pack's first id and rows.
  std::vector<std::pair<int64_t, int64_t>> packs() {
    Statement rows = lib_.database().prepare("SELECT first_id, rows FROM name_pack ORDER BY first_id");
    std::vector<std::pair<int64_t, int64_t>> found;
    while (rows.step()) found.emplace_back(rows.integer(0), rows.integer(1));
    return found;
  }

  // What the cursor finds for each of `ids`, as text: the result of moving
  // to it and, where found, its disc, name, kind and row.
  std::vector<std::string> walk(const std::vector<int64_t>& ids, Reading reading) {
    PackCursor cursor(lib_.database(), reading);
    std::vector<std::string> found;
    for (const int64_t id : ids) {
      const PackCursor::Result at = cursor.moveTo(id);
      std::string line = std::to_string(id) + " ";
      if (at != PackCursor::Result::Found) {
        found.push_back(line + (at == PackCursor::Result::Missing ? "missing" : "failed"));
        if (at == PackCursor::Result::Failed) break;
        continue;
      }
      std::string_view name;
      bool isDirectory = false;
      if (!cursor.name(id, name, isDirectory)) {
        found.push_back(line + "no name");
        continue;
      }
      line += std::string(cursor.disc()) + ":" + std::string(name) + (isDirectory ? " (dir)" : "");
      PackRow row;
      if (!cursor.row(id, row)) {
        found.push_back(line + " no row");
        continue;
      }
      // The name asked for before the row is still the one it gave.
      line += " " + std::string(row.path) + " " + std::to_string(row.size) + " " + std::string(name);
      found.push_back(line);
    }
    return found;
  }

  // The same from the file table.
  std::vector<std::string> expected(const std::vector<int64_t>& ids) {
    Statement row = lib_.database().prepare("SELECT disc, name, is_dir, path, size FROM file WHERE id = ?1");
    std::vector<std::string> found;
    for (const int64_t id : ids) {
      row.bind(1, id);
      std::string line = std::to_string(id) + " ";
      if (!row.step()) {
        found.push_back(line + "missing");
      } else {
        const std::string name(row.text(1));
        found.push_back(line + std::string(row.text(0)) + ":" + name + (row.integer(2) ? " (dir)" : "") +
                        " " + std::string(row.text(3)) + " " + std::to_string(row.integer(4)) + " " + name);
      }
      row.reset();
    }
    return found;
  }

 private:
  LibraryFolder folder_;
  Library lib_;
};

}  // namespace

TEST(PackCursor, WholeListsAndEntriesFindTheSameRows) {
  PackLibrary library;
  const auto packs = library.packs();
  ASSERT_GE(packs.size(), 10u) << "the discs should fill many packs";
  const int64_t last = packs.back().first + packs.back().second - 1;

  // Every id, a few hundred apart, and the ids at each pack's edges.
  std::vector<int64_t> every, sparse, edges;
  for (int64_t id = 0; id <= last + 3; ++id) every.push_back(id);
  for (int64_t id = 1; id <= last + 3; id += 293) sparse.push_back(id);
  for (const auto& [first, rows] : packs) {
    if (edges.empty() || edges.back() < first - 1) edges.push_back(first - 1);
    for (const int64_t id : {first, first + 1, first + rows - 1})
      if (id > edges.back()) edges.push_back(id);
  }
  // Crowds of a pack's rows, more than are read one by one before its
  // whole list is, then far ahead to a seek.
  std::vector<int64_t> crowds;
  for (const size_t pack : {size_t{1}, packs.size() / 2, packs.size() - 1}) {
    for (int64_t id = packs[pack].first; id < packs[pack].first + packs[pack].second; id += 3)
      crowds.push_back(id);
  }
  const std::vector<std::pair<const char*, std::vector<int64_t>>> cases = {
      {"every id", every}, {"sparse", sparse}, {"pack edges", edges}, {"crowds", crowds}};
  for (const auto& [label, ids] : cases) {
    const std::vector<std::string> expected = library.expected(ids);
    EXPECT_EQ(library.walk(ids, Reading::WholeLists), expected) << label;
    EXPECT_EQ(library.walk(ids, Reading::Entries), expected) << label;
  }
}

TEST(PackCursor, DamagedNameListsAreRefusedEitherWay) {
  // The list's header is 8 bytes, then the offsets (4 a row and one more),
  // then the entries, each its kind and its name.
  struct Case {
    const char* label;
    const char* damage;  // SQL run on the library
    int row;             // the row of each pack asked for
  };
  const std::vector<Case> cases = {
      {"another magic", "UPDATE name_pack SET names = x'00' || substr(names, 2)", 1},
      {"another row count",
       "UPDATE name_pack SET names = substr(names, 1, 4) || x'01000000' || substr(names, 9)", 1},
      {"cut inside the offsets", "UPDATE name_pack SET names = substr(names, 1, 12)", 0},
      {"cut inside the entries", "UPDATE name_pack SET names = substr(names, 1, 8 + 4 * (rows + 1) + 4)", 3},
      {"offsets out of order",
       "UPDATE name_pack SET names = substr(names, 1, 12) || x'00000000' || substr(names, 17)", 0},
      {"an offset past the end",
       "UPDATE name_pack SET names = substr(names, 1, 12) || x'FFFFFF00' || substr(names, 17)", 0},
      {"an entry of no kind",
       "UPDATE name_pack SET names = substr(names, 1, 8 + 4 * (rows + 1)) || x'07' || "
       "substr(names, 8 + 4 * (rows + 1) + 2)",
       0},
  };
  for (const Case& c : cases) {
    PackLibrary library;
    const auto packs = library.packs();
    ASSERT_TRUE(library.library().database().execute(c.damage)) << c.label;
    std::vector<int64_t> ids;
    for (const auto& [first, rows] : packs) ids.push_back(first + c.row);
    for (const Reading reading : {Reading::WholeLists, Reading::Entries}) {
      const std::vector<std::string> found = library.walk(ids, reading);
      ASSERT_FALSE(found.empty()) << c.label;
      const std::string& first = found.front();
      EXPECT_TRUE(first.find(" failed") != std::string::npos || first.find(" no name") != std::string::npos)
          << c.label << ", reading " << (reading == Reading::Entries ? "entries" : "whole lists") << ": "
          << first;
    }
  }
}

TEST(PackCursor, APackReadWholeAtOnceIsRefusedAsWhenReadInParts) {
  // Every row of a pack asked for: the next pack is read whole as soon as
  // it is reached, where a first pack is read head first and row by row.
  // A damaged pack gives the same rows, and refuses the same, either way.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"another magic", "x'00' || substr(pack, 2)"},
      {"cut short", "substr(pack, 1, length(pack) / 2)"},
  };
  for (const auto& [label, damaged] : cases) {
    PackLibrary library;
    const auto packs = library.packs();
    ASSERT_GE(packs.size(), 5u);
    const auto [first, rows] = packs[3];
    const std::string damage =
        std::string("UPDATE name_pack SET pack = ") + damaged + " WHERE first_id = " + std::to_string(first);
    ASSERT_TRUE(library.library().database().execute(damage.c_str())) << label;
    std::vector<int64_t> alone, after;
    for (int64_t id = packs[2].first; id < first + rows; ++id) (id < first ? after : alone).push_back(id);
    after.insert(after.end(), alone.begin(), alone.end());
    const std::vector<std::string> expected = library.expected(alone);
    for (const Reading reading : {Reading::WholeLists, Reading::Entries}) {
      const std::vector<std::string> inParts = library.walk(alone, reading);
      std::vector<std::string> atOnce = library.walk(after, reading);
      ASSERT_EQ(inParts.size(), alone.size()) << label;
      ASSERT_EQ(atOnce.size(), after.size()) << label;
      atOnce.erase(atOnce.begin(), atOnce.end() - static_cast<std::ptrdiff_t>(alone.size()));
      EXPECT_EQ(atOnce, inParts) << label;
      size_t refused = 0;
      for (size_t i = 0; i < alone.size(); ++i) {
        if (inParts[i].find(" no row") != std::string::npos)
          ++refused;
        else
          EXPECT_EQ(inParts[i], expected[i]) << label;
      }
      EXPECT_GT(refused, 0u) << label;
    }
  }
}
