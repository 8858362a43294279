/*
 * Tests that rootListing gives, for a drive whose directory is named by the QUENNET_DRIVE_
 * environment variable of its letter, one CRLF-ended line per entry (name, size for files, date
 * and time) in the directory's own order, leaving out names that begin with "."; the listing is
 * empty when there is nothing to list.
 */
#include <gtest/gtest.h>

#include <string>

#include "CheckFixture.h"
#include "TempFolder.h"
#include "catalog/RootListing.h"

namespace {

class RootListingTest : public ::testing::Test {
 protected:
  // Drive R points at this test's own temporary folder; the destructor unsets it so later tests do
  // not inherit it.
  RootListingTest() { setenv("QUENNET_DRIVE_R", root_.c_str(), 1); }
  ~RootListingTest() override { unsetenv("QUENNET_DRIVE_R"); }
  std::string listing(char letter = 'R') { return rootListing(letter, locale_).str(); }

  // temp_ must stay declared before root_, which is initialised from its path.
  TempFolder temp_{"quennet-root"};
  fs::path root_ = temp_.path();
  RWLocaleSnapshot locale_;
};

TEST_F(RootListingTest, OneLinePerEntryInSearchOrder) {
  writeFile(root_ / "README.TXT", std::string(1234, 'x'));
  setLocalTime(root_ / "README.TXT", 1994, 3, 15, 12, 34, 56);
  fs::create_directory(root_ / "DATA");
  setLocalTime(root_ / "DATA", 2001, 1, 2, 9, 5, 1);  // odd seconds: the stamp keeps two-second steps
  writeFile(root_ / ".HIDDEN", "dot");
  writeFile(root_ / "OLD.TXT", "");
  setLocalTime(root_ / "OLD.TXT", 1970, 1, 2, 0, 0, 0);
  // The 5000000000-byte size, past 32 bits, must come out whole.
  writeSparseFile(root_ / "BIG.ISO", 5000000000LL);
  setLocalTime(root_ / "BIG.ISO", 2107, 12, 31, 23, 59, 58);
  std::string want;
  // Expected lines follow the host's directory order rather than name order, since the listing
  // keeps search order.
  for (const std::string& name : directoryOrder(root_)) {
    if (name == "README.TXT") want += "README.TXT123403/15/9412:34:56\r\n";
    if (name == "DATA") want += "DATA01/02/200109:05:00\r\n";
    // The empty file's size is "0", and its 1970 time comes out as 00/00/80 00:00:00.
    if (name == "OLD.TXT") want += "OLD.TXT000/00/8000:00:00\r\n";
    if (name == "BIG.ISO") want += "BIG.ISO500000000012/31/210723:59:58\r\n";
  }
  EXPECT_EQ(listing(), want);
}

TEST_F(RootListingTest, EmptyListings) {
  EXPECT_EQ(listing(), "");  // an empty root
  writeFile(root_ / ".A", "dot");
  fs::create_directory(root_ / ".B");
  EXPECT_EQ(listing(), "");     // only names beginning with "."
  // No QUENNET_DRIVE_Q is set here, so Q has no directory.
  EXPECT_EQ(listing('Q'), "");  // a drive without a directory
  EXPECT_EQ(listing(';'), "");  // not a drive letter
  setenv("QUENNET_DRIVE_Q", (root_ / "MISSING").c_str(), 1);
  EXPECT_EQ(listing('Q'), "");  // a drive whose directory is missing
  unsetenv("QUENNET_DRIVE_Q");
}

}  // namespace
