// A catalogue whose writing or scan fails is never taken for a finished one:
// the check ends with the reason in words, the unfinished files are gone, and
// the next check catalogues the disc again, whole. Faults come through the
// file layer's seam; the whole-program runs on a full file system and under
// a file size limit are in write_faults.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "catalog/CheckAbort.h"
#include "catalog/ScanFeed.h"
#include "platform/FileFaults.h"

namespace {

const std::vector<const char*> kCatalogueFields = {"FILENAME", "PATH", "SIZE", "DATE"};
const char* const kCatalogue = "DISKINFO\\CD000000.DBF";

class CatalogueFaultsTest : public ::testing::Test {
 protected:
  CatalogueFaultsTest() : fixture_(onePlainDrive('E')), disc_(fixture_.discInDrive('E')) {
    catalog::skipAbortPauses(true);
    // Enough records for the gathered appends to reach the file during the
    // scan, not only at close.
    for (int i = 0; i < 1200; ++i) writeFile(disc_ / ("F" + std::to_string(i) + ".TXT"), "x");
    writeFile(disc_ / "DOCS" / "B.TXT", "bb");
    writeFile(disc_ / "DOCS" / "DEEP" / "C.TXT", "ccc");
  }
  ~CatalogueFaultsTest() override {
    clearFileFaults();
    catalog::skipAbortPauses(false);
    catalog::ScanFeed::setDefaultOptions(catalog::ScanFeed::Options());
  }
  // The catalogue of a check without faults, from a fresh start.
  std::vector<std::string> wholeCatalogue() {
    EXPECT_FALSE(fixture_.runCheck().abort.has_value());
    std::vector<std::string> rows = tableRows(kCatalogue, kCatalogueFields);
    fs::remove_all("DISKINFO");
    return rows;
  }
  static bool leftovers() {
    for (const auto& entry : fs::directory_iterator("DISKINFO")) {
      if (entry.path().filename().string().find("CD") != std::string::npos) return true;
    }
    return false;
  }
  static std::string lastLine(const std::string& transcript) {
    return transcript.substr(transcript.rfind('\n') + 1);
  }

  CheckFixture fixture_;
  fs::path disc_;
};

struct FaultCase {
  const char* what;
  FileOperation operation;
  int errorNumber;
  const char* pathPart;
  // The last line of the failed check begins with the message (a directory
  // below the one named may be the one that failed) and ends with the reason.
  const char* message;
  const char* reason;
};

const FaultCase kFaults[] = {
    {"the catalogue's file system full", FileOperation::Write, ENOSPC, "~CD000000.DBF",
     "Aborting: cannot write DISKINFO\\CD000000.DBF", ": No space left on device"},
    {"the catalogue past the file size limit", FileOperation::Write, EFBIG, "~CD000000.DBF",
     "Aborting: cannot write DISKINFO\\CD000000.DBF", ": File too large"},
    {"the index on a failing device", FileOperation::Write, EIO, "~CD000000.CDX",
     "Aborting: cannot write DISKINFO\\CD000000.DBF", ": Input/output error"},
    {"no descriptor left to enter a directory", FileOperation::OpenDirectory, EMFILE, "/DOCS",
     "Aborting: cannot read E:\\DOCS\\", ": Too many open files"},
    {"the system out of descriptors", FileOperation::OpenDirectory, ENFILE, "/DEEP",
     "Aborting: cannot read E:\\DOCS\\DEEP\\", ": Too many open files in system"},
    {"no memory to enter a directory", FileOperation::OpenDirectory, ENOMEM, "/DOCS",
     "Aborting: cannot read E:\\DOCS\\", ": Cannot allocate memory"},
    {"a directory read failing part-way", FileOperation::ReadDirectory, EIO, "/DOCS",
     "Aborting: cannot read E:\\DOCS\\", ": Input/output error"},
    {"the finished catalogue or its index not given its name", FileOperation::Rename, EACCES, "~CD000000",
     "Aborting: cannot create DISKINFO\\CD000000.DBF", ": Permission denied"},
};

// How the directories below the root are read: by the writer alone, or by
// workers ahead of it (a directory that fails is then read on a worker).
struct FeedCase {
  const char* what;
  catalog::ScanFeed::Options options;
};

const FeedCase kFeeds[] = {
    {"the writer alone", {0, 4096, 256}},
    {"as many workers as processors", catalog::ScanFeed::Options()},
    {"four workers, a window of one entry", {4, 1, 1}},
};

// Every write of the catalogue's files in turn (and every read of a
// directory) fails once; each such check ends unfinished, and the next one
// writes the whole catalogue.
TEST_F(CatalogueFaultsTest, AFailedCatalogueIsWrittenAgainByTheNextCheck) {
  const std::vector<std::string> whole = wholeCatalogue();
  ASSERT_EQ(whole.size(), 1202u);
  for (const FeedCase& feed : kFeeds) {
    SCOPED_TRACE(feed.what);
    catalog::ScanFeed::setDefaultOptions(feed.options);
    for (const FaultCase& c : kFaults) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(c.what) + ", operation " + std::to_string(nth));
        injectFileFault(c.operation, nth, c.errorNumber, c.pathPart);
        const CheckRun failed = fixture_.runCheck();
        if (waitingFileFaults() > 0) {
          // No such operation any more: every one of them has failed once.
          clearFileFaults();
          EXPECT_GT(nth, 1);
          fs::remove_all("DISKINFO");
          break;
        }
        ASSERT_TRUE(failed.abort.has_value());
        EXPECT_EQ(*failed.abort, EndMode::KeepOutput);
        const std::string last = lastLine(failed.transcript);
        // The first write of the table or its index is part of its creation.
        if (last != "Aborting: cannot create DISKINFO\\CD000000.DBF") {
          EXPECT_EQ(last.rfind(c.message, 0), 0u) << last;
          EXPECT_EQ(last.substr(last.size() - std::min(last.size(), std::strlen(c.reason))), c.reason);
        }
        EXPECT_EQ(failed.transcript.find("~CD"), std::string::npos) << failed.transcript;
        EXPECT_FALSE(leftovers());
        // The disc stays registered under its one name; it is catalogued again.
        const CheckRun next = fixture_.runCheck();
        EXPECT_FALSE(next.abort.has_value()) << next.transcript;
        EXPECT_EQ(next.transcript.find("verified"), std::string::npos);
        EXPECT_EQ(tableRows(kCatalogue, kCatalogueFields), whole);
        EXPECT_EQ(tableRows("CTL\\_CDNDX.DBF", {"NDXFILE"}), std::vector<std::string>{"CD000000.DBF"});
        fs::remove_all("DISKINFO");
      }
    }
  }
}

// The engine's own report of a failed write gives the reason in words and
// the catalogue's own name.
TEST_F(CatalogueFaultsTest, TheEngineReportNamesTheCatalogueAndTheReason) {
  injectFileFault(FileOperation::Write, 3, ENOSPC, "~CD000000.DBF");
  const CheckRun run = fixture_.runCheck();
  EXPECT_NE(run.transcript.find("\nError Number   -80\nWriting File\nFile Name:\nDISKINFO\\CD000000.DBF\n"),
            std::string::npos)
      << run.transcript;
  EXPECT_NE(run.transcript.find(": No space left on device\nPress a key ..."), std::string::npos)
      << run.transcript;
  EXPECT_EQ(run.transcript.find("error 28"), std::string::npos);
}

// A directory that may not be read is skipped as before: no line, no
// records, and the catalogue is finished.
TEST_F(CatalogueFaultsTest, ADirectoryWithoutPermissionIsSkipped) {
  injectFileFault(FileOperation::OpenDirectory, 1, EACCES, "/DOCS");
  const CheckRun run = fixture_.runCheck();
  EXPECT_FALSE(run.abort.has_value());
  EXPECT_EQ(lastLine(run.transcript), "Indexing E:\\");
  const std::vector<std::string> rows = tableRows(kCatalogue, kCatalogueFields);
  EXPECT_EQ(rows.size(), 1200u);
}

// A root listing read only in part would identify the wrong disc: the check
// stops before anything is registered.
TEST_F(CatalogueFaultsTest, ARootThatCannotBeReadRegistersNothing) {
  injectFileFault(FileOperation::ReadDirectory, 5, EIO, "/E");
  const CheckRun run = fixture_.runCheck();
  ASSERT_TRUE(run.abort.has_value());
  EXPECT_EQ(lastLine(run.transcript), "Aborting: cannot read E:\\: Input/output error");
  EXPECT_TRUE(tableRows("CTL\\_CDNDX.DBF", {"NDXFILE"}).empty());
  EXPECT_EQ(storedHighNumber(), "     0");
}

}  // namespace
