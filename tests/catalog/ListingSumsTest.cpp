// The listing sums beside the disc table (CTL\_CDNDX.SUM): the search through
// them gives the answer of the search record by record whatever the file
// holds, is trusted only for the tables it was made from, and is made again
// when stale or damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "CheckFixture.h"
#include "catalog/DiscRegistry.h"
#include "catalog/ListingSums.h"
#include "catalog/ListingSumsFile.h"
#include "platform/FileStamp.h"

namespace {

using catalog::DiscRegistry;
using catalog::ListingSum;
using catalog::ListingSumsContents;

constexpr const char* kSums = "CTL/_CDNDX.SUM";

// Listings of one length for every disc, told apart by the disc's number.
std::string listingOf(int disc) {
  char text[64];
  std::snprintf(text, sizeof text, "README.TXT%06d03/15/9412:34:56\r\nDATA01/02/200109:05:00\r\n", disc);
  return text;
}

std::string nameOf(int disc) {
  char text[16];
  std::snprintf(text, sizeof text, "CD%06d.DBF", disc);
  return text;
}

// Registers discs 1 to `count` as the check would, then waits until the
// file system's clock has passed the tables' times (so that sums made from
// now on may be kept).
void registerDiscs(int count) {
  DataFile discs("CTL\\_CDNDX.DBF");
  ASSERT_EQ(discs.open(), 0);
  for (int disc = 1; disc <= count; ++disc) {
    discs.appendStart(0);
    discs.field("NDXFILE").putText(RWCString(nameOf(disc).c_str()));
    discs.memo("ROOTDIR").putText(RWCString(listingOf(disc).c_str()));
    ASSERT_EQ(discs.append(), 0);
  }
  ASSERT_EQ(discs.close(), 0);
  const int64_t written =
      std::max(fileStamp("CTL/_CDNDX.DBF")->changed, fileStamp("CTL/_CDNDX.FPT")->changed);
  for (int tries = 0; tries < 200; ++tries) {
    std::ofstream("CTL/probe") << "x";
    if (fileStamp("CTL/probe")->modified > written) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fs::remove("CTL/probe");
}

// The search of the check, and the search record by record, on the table
// opened afresh: the catalogue name found, "" for none.
std::string searched(const std::string& listing, bool bySums = true) {
  DataFile discs("CTL\\_CDNDX.DBF");
  EXPECT_EQ(discs.open(), 0);
  const RWCString text(listing.c_str());
  const std::optional<RWCString> found =
      bySums ? DiscRegistry::findBySums(discs, text) : DiscRegistry::find(discs, text);
  EXPECT_EQ(theDataFileHandler.errorCode(), 0);
  discs.close();
  return found ? std::string(found->data()) : "";
}

std::string fileBytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const char* path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::optional<ListingSumsContents> keptSums() { return catalog::decodeListingSums(fileBytes(kSums)); }

}  // namespace

TEST(ListingSumsTest, FileLayoutReadsBackAndRefusesEveryDamage) {
  ListingSumsContents contents;
  contents.data = {1, 2, 300, -4, 5};
  contents.memo = {6, 7, 800, 9, 10};
  contents.madeAt = 11;
  contents.sums = {catalog::listingSum("A\r\n"), catalog::listingSum(""), catalog::listingSum(listingOf(3))};
  const std::string bytes = catalog::encodeListingSums(contents);
  ASSERT_EQ(bytes.size(), 104u + 3 * 12 + 8);
  const std::optional<ListingSumsContents> back = catalog::decodeListingSums(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->data, contents.data);
  EXPECT_EQ(back->memo, contents.memo);
  EXPECT_EQ(back->madeAt, 11);
  EXPECT_EQ(back->sums, contents.sums);

  struct Damage {
    const char* what;
    std::string bytes;
  };
  auto flipped = [&](size_t at) {
    std::string copy = bytes;
    copy[at] = static_cast<char>(copy[at] ^ 0x10);
    return copy;
  };
  const Damage damages[] = {
      {"empty", ""},
      {"cut by one byte", bytes.substr(0, bytes.size() - 1)},
      {"cut after the header", bytes.substr(0, 112)},
      {"one byte more", bytes + '\0'},
      {"another magic", flipped(0)},
      {"another layout", flipped(4)},
      {"another hash", flipped(8)},
      {"another count", flipped(12)},
      {"a stamp changed", flipped(40)},
      {"the making changed", flipped(96)},
      {"a length changed", flipped(104 + 12)},
      {"a hash changed", flipped(104 + 12 + 5)},
      {"the check changed", flipped(bytes.size() - 1)},
  };
  for (const Damage& damage : damages)
    EXPECT_FALSE(catalog::decodeListingSums(damage.bytes).has_value()) << damage.what;
}

// The racy-timestamp rule and the stamps: any difference, or a table time
// not before the making, and the sums are not trusted.
TEST(ListingSumsTest, TrustedOnlyForTheTablesAsStampedBeforeTheMaking) {
  ListingSumsContents kept;
  kept.data = {1, 100, 5000, 1000, 1000};
  kept.memo = {1, 101, 9000, 1500, 1500};
  kept.madeAt = 2000;
  kept.sums.resize(3);
  struct Case {
    const char* what;
    FileStamp data, memo;
    long records;
    int64_t madeAt;
    bool trusted;
  };
  const Case cases[] = {
      {"the same tables", kept.data, kept.memo, 3, 2000, true},
      {"another count of records", kept.data, kept.memo, 4, 2000, false},
      {"the data file of another device", {2, 100, 5000, 1000, 1000}, kept.memo, 3, 2000, false},
      {"the data file another inode", {1, 99, 5000, 1000, 1000}, kept.memo, 3, 2000, false},
      {"the data file longer", {1, 100, 5001, 1000, 1000}, kept.memo, 3, 2000, false},
      {"the data file modified", {1, 100, 5000, 1001, 1000}, kept.memo, 3, 2000, false},
      {"the data file changed (times put back)", {1, 100, 5000, 1000, 1001}, kept.memo, 3, 2000, false},
      {"the memo file modified", kept.data, {1, 101, 9000, 1501, 1500}, 3, 2000, false},
      {"the memo file changed", kept.data, {1, 101, 9000, 1500, 1501}, 3, 2000, false},
      {"the data file modified in the tick of the making", kept.data, kept.memo, 3, 1000, false},
      {"the memo file changed in the tick of the making", kept.data, kept.memo, 3, 1500, false},
      {"the tables just before the making", kept.data, kept.memo, 3, 1501, true},
  };
  for (const Case& c : cases) {
    kept.madeAt = c.madeAt;
    EXPECT_EQ(catalog::sumsBelongToTables(kept, c.data, c.memo, c.records), c.trusted) << c.what;
  }
}

// Kept after the first search; the last record found through them; a
// listing of the same length that differs in one byte found nowhere.
TEST(ListingSumsTest, KeptSumsFindTheLastRecordAndNothingElse) {
  CheckFixture fixture;
  registerDiscs(40);
  EXPECT_EQ(searched(listingOf(41)), "");
  const std::optional<ListingSumsContents> kept = keptSums();
  ASSERT_TRUE(kept.has_value());
  ASSERT_EQ(kept->sums.size(), 40u);
  EXPECT_EQ(kept->sums[39], catalog::listingSum(listingOf(40)));
  EXPECT_FALSE(fs::exists("CTL/_CDNDX.SU~"));

  EXPECT_EQ(searched(listingOf(40)), nameOf(40));
  EXPECT_EQ(searched(listingOf(1)), nameOf(1));
  std::string oneByteOff = listingOf(40);
  oneByteOff[oneByteOff.size() - 3] = '1';
  EXPECT_EQ(searched(oneByteOff), "");
  EXPECT_EQ(searched(oneByteOff, false), "");
  EXPECT_EQ(fileBytes(kSums), catalog::encodeListingSums(*kept)) << "trusted sums are not made again";
}

// Another program writes the table after the sums were kept: a memo now
// holds the listing searched, at the same length, so the sums' length and
// hash of that record are out of date. The stamps tell; the sums are made
// again and the record found.
TEST(ListingSumsTest, SumsOfTablesWrittenSinceAreMadeAgain) {
  CheckFixture fixture;
  registerDiscs(10);
  EXPECT_EQ(searched(listingOf(99)), "");
  ASSERT_TRUE(keptSums().has_value());
  {
    DataFile discs("CTL\\_CDNDX.DBF");
    ASSERT_EQ(discs.open(), 0);
    ASSERT_EQ(discs.go(4), 0);
    discs.memo("ROOTDIR").putText(RWCString(listingOf(99).c_str()));
    ASSERT_EQ(discs.close(), 0);
  }
  EXPECT_EQ(searched(listingOf(99)), nameOf(4));
  EXPECT_EQ(searched(listingOf(4)), "");
  // Another program appends a record: its listing is found as well.
  {
    DataFile discs("CTL\\_CDNDX.DBF");
    ASSERT_EQ(discs.open(), 0);
    discs.appendStart(0);
    discs.field("NDXFILE").putText(RWCString(nameOf(11).c_str()));
    discs.memo("ROOTDIR").putText(RWCString(listingOf(11).c_str()));
    ASSERT_EQ(discs.append(), 0);
    ASSERT_EQ(discs.close(), 0);
  }
  EXPECT_EQ(searched(listingOf(11)), nameOf(11));
}

// A damaged sums file is never used: whatever it holds, the answer is the
// table's, and the file is made whole again.
TEST(ListingSumsTest, DamagedSumsAreNeverUsedAndAreMadeAgain) {
  CheckFixture fixture;
  registerDiscs(12);
  EXPECT_EQ(searched(listingOf(99)), "");
  const std::string whole = fileBytes(kSums);
  ASSERT_FALSE(whole.empty());
  // The sum of record 12 moved to record 11: a reader that trusted it
  // would miss disc 12.
  std::string moved = whole;
  moved.replace(104 + 11 * 12, 12, whole.substr(104 + 10 * 12, 12));
  const std::string damaged[] = {moved, whole.substr(0, whole.size() / 2), std::string(whole.size(), 'x'),
                                 ""};
  for (const std::string& bytes : damaged) {
    writeBytes(kSums, bytes);
    EXPECT_EQ(searched(listingOf(12)), nameOf(12));
    EXPECT_EQ(fileBytes(kSums).size(), whole.size());
    EXPECT_TRUE(keptSums().has_value());
  }
}

// Sums that point at a record whose memo is not the listing (as a hash that
// agrees by chance would): the record is passed over, the search goes on to
// the record that holds the listing.
TEST(ListingSumsTest, ACandidateIsAMatchOnlyWhenItsMemoIsTheListing) {
  CheckFixture fixture;
  registerDiscs(5);
  EXPECT_EQ(searched(listingOf(99)), "");
  std::optional<ListingSumsContents> kept = keptSums();
  ASSERT_TRUE(kept.has_value());
  kept->sums[1] = catalog::listingSum(listingOf(4));  // record 2 claims disc 4's listing
  writeBytes(kSums, catalog::encodeListingSums(*kept));
  EXPECT_EQ(searched(listingOf(4)), nameOf(4));
}

// A table that cannot be read through (a memo cut short by the end of its
// file): no sums; the search record by record answers, up to the damage.
TEST(ListingSumsTest, ADamagedTableIsSearchedRecordByRecord) {
  CheckFixture fixture;
  registerDiscs(6);
  fs::resize_file("CTL/_CDNDX.FPT", fs::file_size("CTL/_CDNDX.FPT") - 10);
  fs::remove(kSums);
  DataFile discs("CTL\\_CDNDX.DBF");
  ASSERT_EQ(discs.open(), 0);
  EXPECT_FALSE(catalog::listingSums(discs).has_value());
  EXPECT_EQ(theDataFileHandler.errorCode(), 0) << "working the sums out raises nothing";
  discs.close();
  EXPECT_FALSE(fs::exists(kSums));
  EXPECT_FALSE(fs::exists("CTL/_CDNDX.SU~"));
  EXPECT_EQ(searched(listingOf(2)), nameOf(2));
}
