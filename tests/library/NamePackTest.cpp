// Name packs and their name lists: rows and names come back as written, and
// a damaged pack or list is refused or its damaged row reported, never read
// as other rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/NameList.h"
#include "library/NamePack.h"

using namespace library;

namespace {

PackRow packRow(std::string_view path, std::string_view name, bool isDirectory, bool sizeKnown, int64_t size,
                bool mtimeKnown, int64_t mtime) {
  PackRow row;
  row.path = path;
  row.name = name;
  row.isDirectory = isDirectory;
  row.sizeKnown = sizeKnown;
  row.size = size;
  row.mtimeKnown = mtimeKnown;
  row.mtime = mtime;
  return row;
}

std::string describe(const PackRow& row) {
  return std::string(row.path) + "|" + std::string(row.name) + "|" + (row.isDirectory ? "d" : "f") + "|" +
         (row.sizeKnown ? std::to_string(row.size) : "?") + "|" +
         (row.mtimeKnown ? std::to_string(row.mtime) : "?");
}

const std::vector<PackRow>& sampleRows() {
  static const std::vector<PackRow> rows = {
      packRow("/", "DOCS", true, true, 0, true, 1500000000),
      packRow("/DOCS", "Holiday video 2019 with the whole family.mp4", false, true, 5000000000LL, true,
              1563000000),
      packRow("/DOCS", "", false, false, 0, false, 0),  // an empty name, nothing known
      packRow("/", "before 1970.txt", false, true, INT64_MAX, true, -86400),
      packRow("/DOCS", "Caf\xEF\xBF\xBD.txt", false, true, 17, true, 0),
  };
  return rows;
}

std::string samplePack() {
  NamePackWriter writer;
  for (const PackRow& row : sampleRows()) writer.add(row);
  return writer.finish();
}

}  // namespace

TEST(NamePack, RowsComeBackAsWritten) {
  const std::string pack = samplePack();
  NamePackReader reader;
  ASSERT_TRUE(reader.open(pack, 5));
  ASSERT_EQ(reader.rows(), 5u);
  for (uint32_t i = 0; i < 5; ++i) {
    PackRow row;
    ASSERT_TRUE(reader.row(i, row)) << i;
    PackRow expected = sampleRows()[i];
    expected.name = {};  // names are kept in the name list
    EXPECT_EQ(describe(row), describe(expected)) << i;
  }
  PackRow row;
  EXPECT_FALSE(reader.row(5, row)) << "past the last row";
  EXPECT_FALSE(reader.open(pack, 4)) << "a pack of other rows than its table row says";
}

// A pack keeps each distinct path once, however many there are and in
// whatever order its rows come back to them, also when its writer is used
// again for the next pack: every row reads back with its own path.
TEST(NamePack, EachPathIsKeptOnceAndEveryRowReadsBackWithItsOwn) {
  const struct {
    const char* what;
    int paths;
    int rows;
  } cases[] = {
      {"one path", 1, 5}, {"a few paths", 3, 40}, {"more paths than the first table holds", 300, 2000}};
  NamePackWriter writer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> paths;
    for (int i = 0; i < c.paths; ++i)
      paths.push_back("/Folder " + std::to_string(i % 17) + "/" + std::to_string(i));
    // Rows go through the paths in turn, now and then back to an earlier
    // one, told or not that the path is the row before's.
    std::vector<std::string_view> rowPaths;
    for (int i = 0; i < c.rows; ++i) {
      const int path = i % 7 == 3 ? (i * 31) % c.paths : std::min(i / 3, c.paths - 1);
      rowPaths.push_back(paths[path]);
    }
    for (const bool reused : {false, true}) {
      writer.clear();
      for (size_t i = 0; i < rowPaths.size(); ++i) {
        PackRow row = packRow(rowPaths[i], "", false, true, static_cast<int64_t>(i), false, 0);
        row.samePathAsBefore = reused && i > 0 && rowPaths[i] == rowPaths[i - 1];
        writer.add(row);
      }
      const std::string pack = writer.finish();
      uint32_t pathsKept = 0;
      std::memcpy(&pathsKept, pack.data() + 8, sizeof pathsKept);  // little-endian, as this machine
      EXPECT_EQ(pathsKept, static_cast<uint32_t>(c.paths));
      NamePackReader reader;
      ASSERT_TRUE(reader.open(pack, c.rows));
      for (uint32_t i = 0; i < static_cast<uint32_t>(c.rows); ++i) {
        PackRow row;
        ASSERT_TRUE(reader.row(i, row)) << i;
        ASSERT_EQ(row.path, rowPaths[i]) << i << (reused ? " (writer reused)" : "");
        ASSERT_EQ(row.size, static_cast<int64_t>(i));
      }
    }
  }
}

TEST(NamePack, DamageIsRefused) {
  const std::string pack = samplePack();
  // The header is 12 bytes, then 3 path offsets (2 paths), then 6 row offsets.
  constexpr size_t kRowTable = 12 + 4 * 3;
  auto withU32 = [&](size_t at, uint32_t value) {
    std::string damaged = pack;
    std::memcpy(damaged.data() + at, &value, 4);
    return damaged;
  };
  struct Case {
    const char* label;
    std::string bytes;
    bool opens;            // the header holds together; then row `refused` must be refused
    int64_t rows = 5;      // as the pack's table row says
    uint32_t refused = 1;  // the row the damage is in
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"the magic of the packs that held their names", "QNP1" + pack.substr(4), false},
      {"cut inside the tables", pack.substr(0, kRowTable + 8), false},
      {"a row count beyond the tables", withU32(4, 0x7FFFFFFF), false, 0x7FFFFFFF},
      {"a row offset past the end", withU32(kRowTable + 8, 0xFFFFFF), true},
      {"row offsets out of order", withU32(kRowTable + 8, 0), true},
      {"cut inside row 1",
       [&] {
         NamePackReader sound;
         uint64_t begin = 0, end = 0;
         if (!sound.open(pack, 5) || !sound.rowSpan(1, begin, end)) return std::string();
         return pack.substr(0, end - 1);
       }(),
       true},
      {"a row record longer than its fields",
       [&] {
         // The last row gains a byte, where the older packs kept the name.
         std::string damaged = pack + "x";
         uint32_t end = 0;
         std::memcpy(&end, pack.data() + kRowTable + 4 * 5, 4);
         ++end;
         std::memcpy(damaged.data() + kRowTable + 4 * 5, &end, 4);
         return damaged;
       }(),
       true, 5, 4},
      {"a path index past the paths",
       [&] {
         std::string damaged = pack;
         uint32_t rowStart = 0;
         std::memcpy(&rowStart, pack.data() + kRowTable + 4, 4);
         const size_t data = kRowTable + 4 * 6;
         damaged[data + rowStart + 1] = 9;  // row 1's path index
         return damaged;
       }(),
       true},
  };
  for (const Case& c : cases) {
    NamePackReader reader;
    const bool opened = reader.open(c.bytes, c.rows);
    EXPECT_EQ(opened, c.opens) << c.label;
    if (!opened) continue;
    PackRow row;
    EXPECT_FALSE(reader.row(c.refused, row)) << c.label;
  }
}

namespace {

enum class EntryRead { Read, NoHead, Refused };

// Row `index` of `list` read as PackCursor reads a few rows: the head, the
// row's offsets, then its entry, each part from the list's bytes.
EntryRead entryOf(const std::string& list, int64_t rows, uint32_t index, std::string_view& name,
                  bool& isDirectory) {
  NameEntryReader reader;
  if (!reader.openHead(list.substr(0, NameEntryReader::kHeadBytes), rows, list.size()))
    return EntryRead::NoHead;
  const uint64_t at = NameEntryReader::offsetPairAt(index);
  uint64_t begin = 0, end = 0;
  if (at + NameEntryReader::kOffsetPairBytes > list.size() ||
      !reader.entrySpan(index, std::string_view(list).substr(at, NameEntryReader::kOffsetPairBytes), begin,
                        end) ||
      end > list.size() ||
      !NameListReader::decodeEntry(std::string_view(list).substr(begin, end - begin), name, isDirectory))
    return EntryRead::Refused;
  return EntryRead::Read;
}

}  // namespace

TEST(NameList, NamesComeBackAsWrittenAndDamageIsRefused) {
  NameListWriter writer;
  writer.clear();
  for (const PackRow& row : sampleRows()) writer.add(row.name, row.isDirectory);
  const std::string list = writer.finish();
  ASSERT_EQ(writer.bytes(), list.size());
  NameListReader reader;
  ASSERT_TRUE(reader.open(list, 5));
  for (uint32_t i = 0; i < 5; ++i) {
    std::string_view name;
    bool isDirectory = false;
    ASSERT_TRUE(reader.name(i, name, isDirectory)) << i;
    EXPECT_EQ(name, sampleRows()[i].name) << i;
    EXPECT_EQ(isDirectory, sampleRows()[i].isDirectory) << i;
  }
  for (uint32_t i = 0; i < 5; ++i) {
    std::string_view name;
    bool isDirectory = false;
    ASSERT_EQ(entryOf(list, 5, i, name, isDirectory), EntryRead::Read) << i;
    EXPECT_EQ(name, sampleRows()[i].name) << i;
    EXPECT_EQ(isDirectory, sampleRows()[i].isDirectory) << i;
  }
  std::string_view name;
  bool isDirectory = false;
  EXPECT_FALSE(reader.name(5, name, isDirectory)) << "past the last row";
  EXPECT_EQ(entryOf(list, 5, 5, name, isDirectory), EntryRead::Refused) << "past the last row";
  EXPECT_FALSE(reader.open(list, 4)) << "a list of other rows than its pack's table row says";

  // The header is 8 bytes, then 6 offsets; entry 1 begins with its kind.
  constexpr size_t kData = 8 + 4 * 6;
  auto withU32 = [&](size_t at, uint32_t value) {
    std::string damaged = list;
    std::memcpy(damaged.data() + at, &value, 4);
    return damaged;
  };
  uint32_t entry1 = 0;
  std::memcpy(&entry1, list.data() + 8 + 4, 4);
  struct Case {
    const char* label;
    std::string bytes;
    bool opens;        // the header holds together; then entry 1 must be refused
    int64_t rows = 5;  // as the pack's table row says
  };
  const std::vector<Case> cases = {
      {"empty", "", false},
      {"another magic", "QNL0" + list.substr(4), false},
      {"a row count beyond the table", withU32(4, 0x7FFFFFF), false, 0x7FFFFFF},
      {"cut inside the table", list.substr(0, kData - 2), false},
      {"an offset past the end", withU32(8 + 4 * 2, 0xFFFFFF), true},
      {"offsets out of order", withU32(8 + 4 * 2, 0), true},
      {"an entry without its kind", withU32(8 + 4 * 2, entry1), true},
      {"a kind of neither",
       [&] {
         std::string damaged = list;
         damaged[kData + entry1] = 7;
         return damaged;
       }(),
       true},
      {"cut inside entry 1", list.substr(0, kData + entry1 + 3), true},
  };
  for (const Case& c : cases) {
    NameListReader damaged;
    const bool opened = damaged.open(c.bytes, c.rows);
    EXPECT_EQ(opened, c.opens) << c.label;
    // Read entry by entry, the list is refused alike.
    EXPECT_EQ(entryOf(c.bytes, c.rows, 1, name, isDirectory),
              c.opens ? EntryRead::Refused : EntryRead::NoHead)
        << c.label;
    if (!opened) continue;
    EXPECT_FALSE(damaged.name(1, name, isDirectory)) << c.label;
  }
}

namespace {

std::string hexOf(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += kDigits[static_cast<uint8_t>(c) >> 4];
    hex += kDigits[static_cast<uint8_t>(c) & 0xF];
  }
  return hex;
}

}  // namespace

// The bytes other readers of the library rely on, byte for byte, from a new
// writer and from one that wrote a larger pack and list before (whose
// buffers are longer than the ones asked for now).
TEST(NamePack, PackAndListBytesAreTheLayoutsWhetherTheWriterIsNewOrReused) {
  const std::vector<PackRow> rows = {
      packRow("/", "D", true, false, 0, true, 1),       // flags 5, path 0, mtime 1 as 2
      packRow("/D", "ab", false, true, 300, true, -1),  // flags 6, path 1, size AC 02, mtime -1 as 1
  };
  const std::string pack =
      "514e5032"                  // QNP2
      "0200000002000000"          // rows, paths
      "000000000100000003000000"  // path offsets and their end
      "03000000060000000b000000"  // row offsets (after the paths) and their end
      "2f2f44050002"              // "/" "/D", row 0's record
      "0601ac0201";               // row 1's record
  const std::string list =
      "514e4c3102000000"          // QNL1, rows
      "000000000200000005000000"  // entry offsets and their end
      "0144"                      // the directory "D"
      "006162";                   // the file "ab"
  NamePackWriter packWriter;
  NameListWriter listWriter;
  for (const bool reused : {false, true}) {
    packWriter.clear();
    listWriter.clear();
    if (reused) {
      for (int i = 0; i < 50; ++i)
        for (const PackRow& row : sampleRows()) {
          packWriter.add(row);
          listWriter.add(row.name, row.isDirectory);
        }
      ASSERT_GT(packWriter.finish().size(), pack.size() / 2);
      ASSERT_GT(listWriter.finish().size(), list.size() / 2);
      packWriter.clear();
      listWriter.clear();
    }
    for (const PackRow& row : rows) {
      packWriter.add(row);
      listWriter.add(row.name, row.isDirectory);
    }
    EXPECT_EQ(hexOf(packWriter.finish()), pack) << (reused ? "reused" : "new");
    EXPECT_EQ(hexOf(listWriter.finish()), list) << (reused ? "reused" : "new");
  }
}
