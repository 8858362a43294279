// Data4::findMemo, which compares memos on the files mapped into memory,
// against a walk that reads each record's memo the ordinary way (its length,
// then its text): the same record found, or the same error with the same
// report, for sound tables and for tables with one thing broken.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "TableTestSupport.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"

using namespace tabletest;

namespace {

// The 32-byte table header, one 32-byte descriptor for each of the two fields, and one terminating
// byte give 97.
constexpr size_t kHeaderLength = 32 + 2 * 32 + 1;  // NDXFILE C(12), ROOTDIR M
// The deletion byte, NDXFILE's 12 bytes and ROOTDIR's 10-byte block pointer give 23.
constexpr size_t kRecordLength = 1 + 12 + 10;
constexpr size_t kMemoFieldOffset = 1 + 12;

// Record 5's memo pointer starts at 97 + 4 * 23 + 13 = 202.
size_t memoFieldAt(int recNo) {
  return kHeaderLength + static_cast<size_t>(recNo - 1) * kRecordLength + kMemoFieldOffset;
}

// Record i+1 is named "CDi+1.DBF" and holds listings[i]. `deleted` is a 1-based record number, and
// 0 marks none. Writing the table must raise no report.
std::string writeDiscs(const TempDir& dir, const std::vector<std::string>& listings, int deleted) {
  RecordingContext rc;
  Field4info fields(rc.context);
  fields.add("NDXFILE", 'C', 12, 0);
  fields.add("ROOTDIR", 'M', 10, 0);
  Data4 data;
  const std::string path = dir.file("DISCS.DBF");
  data.create(rc.context, path.c_str(), fields, nullptr);
  Field4 name, listing;
  name.init(data, "NDXFILE");
  listing.init(data, "ROOTDIR");
  for (size_t i = 0; i < listings.size(); ++i) {
    data.appendStart(0);
    name.assign(("CD" + std::to_string(i + 1) + ".DBF").c_str());
    listing.assign(listings[i].data(), listings[i].size());
    data.append();
    if (static_cast<int>(i + 1) == deleted) data.deleteRec();
  }
  data.close();
  EXPECT_TRUE(rc.reporter.reports.empty());
  return path;
}

struct Outcome {
  long found = 0;  // 0: none
  int code = 0;
  std::string report;
  bool operator==(const Outcome& o) const { return found == o.found && code == o.code && report == o.report; }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "found " << o.found << ", code " << o.code << ", report \"" << o.report << "\"";
}

// The walk the search replaces: from record `from` to the end, the memo's
// length first, its text only when the lengths agree.
Outcome walk(const std::string& path, const std::string& text, long from) {
  // If the table does not open, the empty outcome is returned, with nothing found and code 0.
  RecordingContext rc;
  Data4 data;
  Outcome outcome;
  if (data.open(rc.context, path.c_str()) != 0) return outcome;
  Field4memo listing;
  listing.init(data, "ROOTDIR");
  for (int moved = data.go(from); moved == 0 && !data.eof(); moved = data.skip(1)) {
    // The length is compared first, so the text is read only for memos of the searched length.
    if (listing.textLength() != text.size()) continue;
    if (std::string(listing.text(), listing.textLength()) == text) {
      outcome.found = data.recNo();
      break;
    }
  }
  // The code and the first report are taken after the loop, so an error met on any record is part
  // of the outcome.
  outcome.code = rc.context.errorCode();
  if (!rc.reporter.reports.empty()) outcome.report = rc.reporter.reports[0];
  data.close();
  return outcome;
}

Outcome search(const std::string& path, const std::string& text, long from) {
  RecordingContext rc;
  Data4 data;
  Outcome outcome;
  if (data.open(rc.context, path.c_str()) != 0) return outcome;
  // findMemo searches on from the current record, so only a start past record 1 needs a move.
  if (from > 1) data.go(from);
  const long found = data.findMemo("ROOTDIR", text.data(), text.size());
  // An error (a negative result) counts as nothing found. The two outcomes then differ only by
  // code and report.
  outcome.found = found > 0 ? found : 0;
  // A hit must leave the handle on the found record, and no hit must leave it at end of file.
  if (found > 0) {
    EXPECT_EQ(data.recNo(), found);
  } else if (found == 0) {
    EXPECT_NE(data.eof(), 0);
  }
  outcome.code = rc.context.errorCode();
  if (!rc.reporter.reports.empty()) outcome.report = rc.reporter.reports[0];
  data.close();
  return outcome;
}

std::vector<std::string> equalLengthListings(int count) {
  std::vector<std::string> listings;
  char line[64];
  for (int i = 0; i < count; ++i) {
    // Adding 1000000 keeps the number at seven digits, so every listing has the same length. The
    // lengths then never rule a record out, and every text must be compared.
    std::snprintf(line, sizeof line, "FILE.DAT%07d03/15/9412:34:56\r\n", 1000000 + i);
    listings.push_back(std::string(line) + line);
  }
  return listings;
}

struct Case {
  const char* what;
  std::vector<std::string> listings;
  int deleted;  // record marked for deletion, 0 none
  std::function<void(const std::string&)> damage;
  std::string text;
  long from;
  // -1 means a damaged table whose walk meets an error.
  long expected;  // what a sound search finds; the walk is the judge in every case
};

const std::vector<std::string> kMany = equalLengthListings(300);

// In the damage cases the match comes at record 10 or later. Damage at record 5 lies before the
// match and must be met, while damage at record 50 lies past it and is never read. Searching for
// "none" reads every memo, up to the cut one.
const Case kCases[] = {
    {"the last of 300 of one length", kMany, 0, nullptr, kMany[299], 1, 300},
    {"none of 300 of one length", kMany, 0, nullptr, equalLengthListings(301)[300], 1, 0},
    {"the first of two equal ones", {"A\r\n", "B\r\n", "A\r\n"}, 0, nullptr, "A\r\n", 1, 1},
    {"the second, searched from after the first", {"A\r\n", "B\r\n", "A\r\n"}, 0, nullptr, "A\r\n", 2, 3},
    {"from the last record on", {"A\r\n", "B\r\n"}, 0, nullptr, "A\r\n", 2, 0},
    {"an empty listing, an empty memo", {"X\r\n", "", "Y\r\n"}, 0, nullptr, "", 1, 2},
    {"a longer memo beginning with the listing", {"AB\r\n", "A\r\n"}, 0, nullptr, "A\r\n", 1, 2},
    {"a record marked for deletion", {"A\r\n", "B\r\n"}, 1, nullptr, "A\r\n", 1, 1},
    {"a block number that is no number, before the match", kMany, 0,
     [](const std::string& p) { setBytes(p, memoFieldAt(5), "      12x4"); }, kMany[9], 1, -1},
    {"a block number that is no number, after the match", kMany, 0,
     [](const std::string& p) { setBytes(p, memoFieldAt(50), "      12x4"); }, kMany[9], 1, 10},
    {"a block past the last memo", kMany, 0,
     [](const std::string& p) { setBytes(p, memoFieldAt(7), "   9999999"); }, kMany[299], 1, -1},
    {"a block inside the header", kMany, 0,
     [](const std::string& p) { setBytes(p, memoFieldAt(7), "         3"); }, kMany[299], 1, -1},
    {"a memo file cut inside the last memo", kMany, 0,
     [](const std::string& p) {
       // The memo file's path is the table's path with its last four characters, ".DBF", replaced
       // by ".FPT".
       const std::string memo = p.substr(0, p.size() - 4) + ".FPT";
       shrinkFile(memo, readFile(memo).size() - 10);
     },
     "none", 1, -1},
    {"a memo length past the file's end", kMany, 0,
     [](const std::string& p) {
       const std::string memo = p.substr(0, p.size() - 4) + ".FPT";
       setBytes(memo, 8 * 64 + 4, std::string("\x00\x10\x00\x00", 4));  // the first memo
     },
     kMany[2], 1, -1},
};

TEST(MemoSearchTest, FindsWhatTheWalkFinds) {
  for (const Case& c : kCases) {
    TempDir dir;
    const std::string path = writeDiscs(dir, c.listings, c.deleted);
    if (c.damage) c.damage(path);
    const Outcome walked = walk(path, c.text, c.from);
    // The walk is the reference: the search must give the same record, code and first report.
    EXPECT_EQ(search(path, c.text, c.from), walked) << c.what;
    if (c.expected >= 0) {
      EXPECT_EQ(walked.found, c.expected) << c.what;
      EXPECT_EQ(walked.code, 0) << c.what;
    } else {
      // A negative expectation checks that the walk really reaches the damage, so the case tests
      // an error path.
      EXPECT_LT(walked.code, 0) << c.what << ": the damage is not met by the walk";
    }
  }
}

TEST(MemoSearchTest, AFieldThatIsNoMemoIsAnError) {
  TempDir dir;
  const std::string path = writeDiscs(dir, {"A\r\n"}, 0);
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, path.c_str()), 0);
  // A field of another type gives -1, with the error code -210 set on the context.
  EXPECT_EQ(data.findMemo("NDXFILE", "A", 1), -1);
  EXPECT_EQ(rc.context.errorCode(), -210);
  data.close();
}

// Records appended through the handle, not yet on file, are searched too.
TEST(MemoSearchTest, RecordsJustAppendedAreSearched) {
  TempDir dir;
  const std::string path = writeDiscs(dir, {"A\r\n"}, 0);
  RecordingContext rc;
  Data4 data;
  ASSERT_EQ(data.open(rc.context, path.c_str()), 0);
  // With appends gathered, the new record stays in the handle instead of being written out. The
  // search must still find it as record 2. The 5 passed to findMemo is the text's length.
  data.gatherAppends(true);
  Field4 listing;
  listing.init(data, "ROOTDIR");
  data.appendStart(0);
  listing.assign("NEW\r\n");
  ASSERT_EQ(data.append(), 0);
  data.top();
  EXPECT_EQ(data.findMemo("ROOTDIR", "NEW\r\n", 5), 2);
  EXPECT_EQ(rc.context.errorCode(), 0);
  data.close();
}

}  // namespace
