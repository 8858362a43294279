// Whole unattended checks: identification and registration, the changer
// command on each slot, the verified report, and the checks that refuse to
// change anything.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CheckFixture.h"
#include "SavedSignals.h"
#include "catalog/DriveChecker.h"
#include "platform/FileFaults.h"
#include "platform/Terminal.h"

namespace {

// Every expected transcript starts with this header. A check with no changer positions prints
// nothing more than this.
const char* const kHeader = "\n\nChecking disk changers...";

// Builds a check's options from drive positions and a changer command template. Each position
// pairs a drive letter with a slot number, and slot 0 is a plain drive, as the cases below show.
// An empty template sets no command.
KorvettOptions positions(std::vector<DrivePosition> list, std::string command = "") {
  KorvettOptions options;
  options.positions = std::move(list);
  options.changerCommand = std::move(command);
  return options;
}

// Returns the NDXFILE column of the changer table, one entry per position in table order. A
// position with no name reads as twelve blanks.
std::vector<std::string> changerNames() { return tableRows("CTL\\_MDC.DBF", {"NDXFILE"}); }
// Returns each disc record as its NDXFILE name, a bar, then the ROOTDIR memo. That memo is the
// root listing the check matches discs by.
std::vector<std::string> discRecords() { return tableRows("CTL\\_CDNDX.DBF", {"NDXFILE"}, {"ROOTDIR"}); }

// A processor that logs each command text it is given, then runs it.
class RecordingProcessor {
 public:
  // The script appends its first two arguments ("-c" and the command text) to commands.log, then
  // runs the text with /bin/sh. The changer therefore really acts, while the log keeps the exact
  // text the check handed over. COMSPEC makes the script the check's command processor.
  explicit RecordingProcessor(const fs::path& folder) : log_(folder / "commands.log") {
    const fs::path script = folder / "record.sh";
    writeFile(script,
              "#!/bin/sh\nprintf '%s\\n' \"$1 $2\" >> '" + log_.string() + "'\nexec /bin/sh -c \"$2\"\n");
    // owner_all gives the script its execute bit; without it the processor could not be started.
    fs::permissions(script, fs::perms::owner_all);
    setenv("COMSPEC", script.c_str(), 1);
  }
  // COMSPEC is process-wide, so it is removed again to keep later tests from running this script.
  ~RecordingProcessor() { unsetenv("COMSPEC"); }
  std::string log() const { return fileText(log_); }

 private:
  fs::path log_;
};

// Lays out a disc with fixed names, sizes and local times, so two discs made with the same marker
// have the same root listing. README.TXT's size is the marker's length: "1234" gives the 4 in
// "README.TXT403/15/94".
void sampleDisc(const fs::path& root, const std::string& marker) {
  writeFile(root / "README.TXT", marker);
  writeFile(root / "DATA" / "PART.DAT", "data");
  setLocalTime(root / "README.TXT", 1994, 3, 15, 12, 34, 56);
  setLocalTime(root / "DATA", 2001, 1, 2, 9, 5, 0);
}

// HIGHNDX starts at 41. The new disc in E takes CD000041.DBF and HIGHNDX moves to 42. F has an
// identical listing, so it matches the record just made, is reported verified, and no CD000042
// appears.
TEST(DriveCheckerTest, NewDiscTakesHighNumberAndKnownDiscIsVerified) {
  CheckFixture fixture(positions({{'E', 0}, {'F', 0}}));
  sampleDisc(fixture.disc("ONE"), "1234");
  sampleDisc(fixture.disc("SAME"), "1234");  // the same listing: the same disc
  fixture.setDrive('E', fixture.folder() / "discs" / "ONE");
  fixture.setDrive('F', fixture.folder() / "discs" / "SAME");
  setHighNumber(41);
  const CheckRun run = fixture.runCheck();
  EXPECT_FALSE(run.abort.has_value());
  EXPECT_EQ(run.transcript, std::string(kHeader) +
                                "\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DATA\\"
                                "\nChecking drive F: - verified.");
  // storedHighNumber is the raw field text, right-aligned in six columns.
  EXPECT_EQ(storedHighNumber(), "    42");
  const std::vector<std::string> want = {"CD000041.DBF", "CD000041.DBF"};
  EXPECT_EQ(changerNames(), want);
  EXPECT_EQ(discRecords(), std::vector<std::string>{"CD000041.DBF|README.TXT403/15/9412:34:56\r\n"
                                                    "DATA01/02/200109:05:00\r\n"});
  EXPECT_TRUE(fs::exists("DISKINFO/CD000041.DBF"));
  EXPECT_FALSE(fs::exists("DISKINFO/CD000042.DBF"));

  // A second check finds both; a catalogue deleted from outside is made again
  // under the same name.
  fs::remove("DISKINFO/CD000041.DBF");
  // The catalogue is missing, so E is indexed again but not registered anew: one record stays, and
  // HIGHNDX stays at 42.
  const CheckRun again = fixture.runCheck();
  EXPECT_EQ(again.transcript, std::string(kHeader) +
                                  "\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DATA\\"
                                  "\nChecking drive F: - verified.");
  EXPECT_EQ(storedHighNumber(), "    42");
  EXPECT_EQ(discRecords().size(), 1u);
}

// With no positions, the transcript is only the header, yet DISKINFO is still made.
TEST(DriveCheckerTest, EmptyChangerTableStillMakesTheCatalogueDirectory) {
  CheckFixture fixture;
  const CheckRun run = fixture.runCheck();
  EXPECT_EQ(run.transcript, kHeader);
  EXPECT_TRUE(fs::is_directory("DISKINFO"));
}

// The command repoints the drive-E link at SLOT%DISKNUM% with ln -sfn. Each slot's catalogue shows
// its own disc only if the command runs before that slot is read. The link starts at SLOT2, so
// without the command slot 1 would read SLOT2's disc.
TEST(DriveCheckerTest, EachSlotRunsTheChangerCommandJustBeforeItsListing) {
  CheckFixture fixture(positions({{'E', 1}, {'E', 2}, {'F', 0}}, ""));
  const fs::path discs = fixture.folder() / "discs";
  sampleDisc(fixture.disc("SLOT1"), "one");
  sampleDisc(fixture.disc("SLOT2"), "second");
  // The changer: makes the link behind drive E point at the slot's disc.
  {
    DataFile settings("CTL\\_GSET.DBF");
    ASSERT_EQ(settings.open(), 0);
    settings.field("XDISK_CMD")
        .putText(
            ("ln -sfn " + discs.string() + "/SLOT%DISKNUM% " + fixture.folder().string() + "/drive-%DRIVE%")
                .c_str());
    settings.close();
  }
  fs::create_directory_symlink(discs / "SLOT2", fixture.folder() / "drive-E");
  fixture.setDrive('E', fixture.folder() / "drive-E");
  RecordingProcessor processor(fixture.folder());
  const CheckRun run = fixture.runCheck();
  const std::string link = fixture.folder().string() + "/drive-E";
  // The check appends " > /dev/null" to each command. F, a plain drive, runs none.
  EXPECT_EQ(processor.log(), "-c ln -sfn " + discs.string() + "/SLOT1 " + link + " > /dev/null\n" +
                                 "-c ln -sfn " + discs.string() + "/SLOT2 " + link + " > /dev/null\n");
  EXPECT_EQ(run.transcript, std::string(kHeader) +
                                "\nChecking drive E: Disk 1\nIndexing E:\\\nIndexing E:\\DATA\\"
                                "\nChecking drive E: Disk 2\nIndexing E:\\\nIndexing E:\\DATA\\"
                                "\nChecking drive F:\nIndexing F:\\");
  // Three positions give three new discs, named from 0 upwards in position order.
  const std::vector<std::string> want = {"CD000000.DBF", "CD000001.DBF", "CD000002.DBF"};
  EXPECT_EQ(changerNames(), want);
  // Each catalogue holds its own slot's disc.
  EXPECT_EQ(tableRows("DISKINFO\\CD000000.DBF", {"SIZE"}).size(), 2u);
  // Slot 2's README.TXT has size 6, the length of "second", which shows the command switched discs
  // between slots.
  const std::vector<std::string> readme = tableRows("DISKINFO\\CD000001.DBF", {"FILENAME", "SIZE"});
  EXPECT_NE(std::find(readme.begin(), readme.end(), "README.TXT  |       6"), readme.end());
}

// %DRIVE% and %DISKNUM% are filled in, and the whole line reaches the processor as one argument
// after -c. A template that already redirects with ">>" gets no " > /dev/null". A drive that is no
// letter, slot 0 or an empty template runs nothing.
TEST(DriveCheckerTest, CommandLineReachesTheProcessorWhole) {
  struct Case {
    const char* commandTemplate;
    char letter;
    int disc;
    const char* logged;  // nullptr: no command runs
  };
  const Case cases[] = {
      {"SWAPCD %DRIVE%: %DISKNUM%", 'E', 3, "-c SWAPCD E: 3 > /dev/null\n"},
      {"SWAPCD %DRIVE%: %DISKNUM% >> swap.log", 'E', 12, "-c SWAPCD E: 12 >> swap.log\n"},
      {"SWAPCD %DRIVE%: %DISKNUM%", ';', 1, nullptr},  // not a letter: nothing runs
      {"SWAPCD %DRIVE%: %DISKNUM%", '1', 1, nullptr},
      {"SWAPCD %DRIVE%: %DISKNUM%", 'E', 0, nullptr},  // a plain drive
      {"", 'E', 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.commandTemplate) + " " + c.letter + " " + std::to_string(c.disc));
    CheckFixture fixture(positions({{c.letter, c.disc}}, c.commandTemplate));
    // A processor that records and runs nothing.
    const fs::path script = fixture.folder() / "record.sh";
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1 $2\" >> commands.log\n");
    fs::permissions(script, fs::perms::owner_all);
    setenv("COMSPEC", script.c_str(), 1);
    const CheckRun run = fixture.runCheck();
    unsetenv("COMSPEC");
    EXPECT_EQ(fileText("commands.log"), c.logged ? c.logged : "");
    const std::string slot = c.disc > 0 ? " Disk " + std::to_string(c.disc) : "";
    // The transcript up to the first Indexing line shows " Disk n" only for slots above 0, even
    // for a drive character that is no letter.
    EXPECT_EQ(run.transcript.substr(0, run.transcript.find("\nIndexing")),
              std::string(kHeader) + "\nChecking drive " + c.letter + ":" + slot);
  }
}

// A record carries this disc's exact listing but a name with a path part, a drive prefix, a dot
// name or nothing at all. The disc is not matched to it: a new record under CD000000.DBF is added
// after it, giving two records.
TEST(DriveCheckerTest, OnlyPlainCatalogueNamesMatch) {
  const char* const names[] = {"..\\EVIL.DBF", "../EVIL.DBF", "C:EVIL.DBF", "..", ".", ""};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    CheckFixture fixture(positions({{'E', 0}}));
    sampleDisc(fixture.disc("E"), "x");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    // A record with this disc's listing under a name that is not a plain file name.
    const std::string listing = "README.TXT103/15/9412:34:56\r\nDATA01/02/200109:05:00\r\n";
    {
      DataFile discs("CTL\\_CDNDX.DBF");
      ASSERT_EQ(discs.open(), 0);
      discs.appendStart(0);
      discs.field("NDXFILE").putText(name);
      discs.memo("ROOTDIR").putText(RWCString(listing.data(), listing.size()));
      discs.append();
      discs.close();
    }
    const CheckRun run = fixture.runCheck();
    EXPECT_EQ(changerNames(), std::vector<std::string>{"CD000000.DBF"});
    ASSERT_EQ(discRecords().size(), 2u);
    EXPECT_EQ(discRecords()[1], "CD000000.DBF|" + listing);
  }
}

TEST(DriveCheckerTest, BadHighNumberChangesNothing) {
  // -1 is below the range; 1000000 has seven digits and does not fit the six-column field.
  const int values[] = {-1, 1000000};  // the second overflows N(6): stored as asterisks
  for (int value : values) {
    SCOPED_TRACE(value);
    CheckFixture fixture(positions({{'E', 0}}));
    sampleDisc(fixture.disc("E"), "x");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    setHighNumber(value);
    // The raw text is kept so the test can show the check leaves it untouched.
    const std::string stored = storedHighNumber();
    const CheckRun run = fixture.runCheck();
    ASSERT_TRUE(run.abort.has_value());
    EXPECT_EQ(*run.abort, EndMode::KeepOutput);
    EXPECT_EQ(run.transcript,
              std::string(kHeader) +
                  "\nChecking drive E:\nAborting: HIGHNDX of CTL\\_GSET.DBF is outside 0 to 999999");
    EXPECT_EQ(storedHighNumber(), stored);
    EXPECT_TRUE(discRecords().empty());
    // The changer name stays blank, so nothing was registered for E.
    EXPECT_EQ(changerNames(), std::vector<std::string>{"            "});
  }
}

// Without the settings table, the check aborts before any drive line. Without the disc table, it
// aborts after naming drive E. In both cases no name is written and no catalogue is made.
TEST(DriveCheckerTest, MissingControlTableChangesNothing) {
  struct Case {
    const char* file;
    const char* transcript;
  };
  const Case cases[] = {
      {"CTL/_GSET.DBF", "\nAborting: cannot open CTL\\_GSET.DBF"},
      {"CTL/_CDNDX.DBF", "\nChecking drive E:\nAborting: cannot open CTL\\_CDNDX.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CheckFixture fixture(positions({{'E', 0}}));
    sampleDisc(fixture.disc("E"), "x");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    fs::remove(c.file);
    const CheckRun run = fixture.runCheck();
    ASSERT_TRUE(run.abort.has_value());
    EXPECT_EQ(*run.abort, EndMode::KeepOutput);
    EXPECT_EQ(run.transcript, std::string(kHeader) + c.transcript);
    EXPECT_EQ(changerNames(), std::vector<std::string>{"            "});
    EXPECT_FALSE(fs::exists("DISKINFO/CD000000.DBF"));
  }
}

// A leading ~ marks a catalogue whose scan did not finish. The next check removes every such file,
// leaves others such as KEEP.TXT, and scans the known disc again instead of renaming the ~ pair
// back.
TEST(DriveCheckerTest, UnfinishedCataloguesAreClearedAndNeverTakenAsDone) {
  CheckFixture fixture(positions({{'E', 0}}));
  sampleDisc(fixture.disc("E"), "x");
  fixture.setDrive('E', fixture.folder() / "discs" / "E");
  // An earlier check registered the disc and was killed during its scan.
  fixture.runCheck();
  // Renaming both the table and its index leaves the registered disc with no finished catalogue.
  fs::rename("DISKINFO/CD000000.DBF", "DISKINFO/~CD000000.DBF");
  fs::rename("DISKINFO/CD000000.CDX", "DISKINFO/~CD000000.CDX");
  // A ~ file with no registered disc behind it; it is removed as well.
  writeFile("DISKINFO/~CD000007.DBF", "half");
  writeFile("DISKINFO/KEEP.TXT", "not ours to remove");
  const CheckRun run = fixture.runCheck();
  EXPECT_EQ(run.transcript, std::string(kHeader) + "\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DATA\\");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator("DISKINFO")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"CD000000.CDX", "CD000000.DBF", "KEEP.TXT"}));
  // The rebuilt catalogue holds the disc's two entries, README.TXT and DATA.
  EXPECT_EQ(tableRows("DISKINFO\\CD000000.DBF", {"FILENAME"}).size(), 2u);
}

// A HIGHNDX that is no number would read as 0 and hand out names again.
TEST(DriveCheckerTest, HighNumberThatIsNoNumberChangesNothing) {
  // An empty field, letters, trailing letters and an inner blank each abort with "is not a
  // number"; none is read as 0.
  const char* const texts[] = {"", "ABC", "12AB", "1 2"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("HIGHNDX '") + text + "'");
    CheckFixture fixture(positions({{'E', 0}}));
    sampleDisc(fixture.disc("E"), "x");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    {
      DataFile settings("CTL\\_GSET.DBF");
      ASSERT_EQ(settings.open(), 0);
      settings.field("HIGHNDX").putText(text);
      settings.close();
    }
    const std::string stored = storedHighNumber();
    const CheckRun run = fixture.runCheck();
    ASSERT_TRUE(run.abort.has_value());
    EXPECT_EQ(run.transcript, std::string(kHeader) +
                                  "\nChecking drive E:\nAborting: HIGHNDX of CTL\\_GSET.DBF is not a number");
    EXPECT_EQ(storedHighNumber(), stored);
    EXPECT_TRUE(discRecords().empty());
  }
}

// A new disc never takes a name that is registered or on file: HIGHNDX moves
// past every such name and stays one above the name taken.
TEST(DriveCheckerTest, NamesRegisteredOrOnFileAreNeverTakenAgain) {
  // highNumber is HIGHNDX before the check, taken the name the new disc gets, and highAfter the
  // field text afterwards. In "a run of both", 5 and 7 are registered and 6 is on file, so 8 is
  // taken and HIGHNDX becomes 9.
  struct Case {
    const char* what;
    std::vector<const char*> registered;
    std::vector<const char*> onFile;
    int highNumber;
    const char* taken;
    const char* highAfter;
  };
  const Case cases[] = {
      {"nothing in the way", {}, {}, 5, "CD000005.DBF", "     6"},
      {"the name registered", {"CD000005.DBF"}, {}, 5, "CD000006.DBF", "     7"},
      {"registered in small letters", {"cd000005.dbf"}, {}, 5, "CD000006.DBF", "     7"},
      {"the file left over", {}, {"CD000005.DBF"}, 5, "CD000006.DBF", "     7"},
      {"a run of both", {"CD000005.DBF", "CD000007.DBF"}, {"CD000006.DBF"}, 5, "CD000008.DBF", "     9"},
      {"a registered name below HIGHNDX", {"CD000001.DBF"}, {}, 5, "CD000005.DBF", "     6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckFixture fixture(positions({{'E', 0}}));
    sampleDisc(fixture.disc("E"), "new");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    setHighNumber(c.highNumber);
    {
      DataFile discs("CTL\\_CDNDX.DBF");
      ASSERT_EQ(discs.open(), 0);
      for (const char* name : c.registered) {
        discs.appendStart(0);
        discs.field("NDXFILE").putText(name);
        // Each record's listing (ANOTHER.TXT plus the name) differs from the new disc's, so no
        // record matches it.
        discs.memo("ROOTDIR").putText(RWCString("ANOTHER.TXT") + name + "\r\n");
        discs.append();
      }
      discs.close();
    }
    // These files lie in DISKINFO with no record naming them.
    for (const char* name : c.onFile) writeFile(fs::path("DISKINFO") / name, "another disc's catalogue");
    const CheckRun run = fixture.runCheck();
    EXPECT_FALSE(run.abort.has_value()) << run.transcript;
    EXPECT_EQ(changerNames(), std::vector<std::string>{c.taken});
    EXPECT_EQ(storedHighNumber(), c.highAfter);
    EXPECT_EQ(discRecords().size(), c.registered.size() + 1);
    // The disc is catalogued under its own name; what lay there stays.
    EXPECT_EQ(run.transcript.find("verified"), std::string::npos);
    // The catalogue under the taken name holds the new disc's two entries.
    EXPECT_EQ(tableRows((std::string("DISKINFO\\") + c.taken).c_str(), {"FILENAME"}).size(), 2u);
    for (const char* name : c.onFile)
      EXPECT_EQ(fileText(fs::path("DISKINFO") / name), "another disc's catalogue");
  }
}

// Every failure names the table that failed: a damaged memo of the disc table
// is no failure to open the settings table.
TEST(DriveCheckerTest, ADamagedDiscTableIsNamedAndNothingIsRegistered) {
  // The first check registers OLD. Cutting 10 bytes from the memo file then leaves the one
  // record's memo short. Matching NEW must read that memo, so the check aborts naming
  // CTL\_CDNDX.DBF, reports the damaged .FPT, and leaves HIGHNDX as it was.
  CheckFixture fixture(positions({{'E', 0}}));
  sampleDisc(fixture.disc("OLD"), "old");
  sampleDisc(fixture.disc("NEW"), "a new one");
  fixture.setDrive('E', fixture.folder() / "discs" / "OLD");
  ASSERT_FALSE(fixture.runCheck().abort.has_value());
  // The memo of the one record is cut short by the end of its file.
  fs::resize_file("CTL/_CDNDX.FPT", fs::file_size("CTL/_CDNDX.FPT") - 10);
  fixture.setDrive('E', fixture.folder() / "discs" / "NEW");
  const std::string stored = storedHighNumber();
  const CheckRun run = fixture.runCheck();
  ASSERT_TRUE(run.abort.has_value());
  const std::string last = run.transcript.substr(run.transcript.rfind('\n') + 1);
  EXPECT_EQ(last, "Aborting: cannot read CTL\\_CDNDX.DBF");
  EXPECT_NE(run.transcript.find("Memo File is Damaged\nFile Name:\nCTL\\_CDNDX.FPT"), std::string::npos)
      << run.transcript;
  EXPECT_EQ(storedHighNumber(), stored);
}

// A check that a stop signal ends says so in its last line, so that a log
// tells a cut run from a finished one. The signal comes from the changer
// command of the first slot: the scan of that disc, or the next position,
// sees it.
TEST(DriveCheckerTest, AStopSignalLeavesALastLineSayingSo) {
  // SavedSignals puts the test process's signal handlers back when the test ends.
  // installSignalHandlers puts in the check's own handlers, under which the SIGTERM below ends the
  // check with the Interrupted line.
  const SavedSignals savedSignals;
  installSignalHandlers();
  // The changer command sends SIGTERM to its shell's parent while slot 1 of E is being handled. F
  // is never reached.
  CheckFixture fixture(positions({{'E', 1}, {'F', 0}}, "kill -TERM $PPID"));
  sampleDisc(fixture.disc("E"), "e");
  sampleDisc(fixture.disc("F"), "f");
  fixture.setDrive('E', fixture.folder() / "discs" / "E");
  fixture.setDrive('F', fixture.folder() / "discs" / "F");
  const CheckRun run = fixture.runCheck();
  // The stop request outlives the check, so it is cleared before later checks run in this process.
  clearStopRequest();
  ASSERT_TRUE(run.abort.has_value());
  EXPECT_EQ(*run.abort, EndMode::KeepOutput);
  EXPECT_EQ(run.transcript, std::string(kHeader) +
                                "\nChecking drive E: Disk 1\nIndexing E:\\"
                                "\nInterrupted: the check was stopped before its end.");
  // The cut scan leaves no finished catalogue under the disc's name.
  EXPECT_FALSE(fs::exists("DISKINFO/CD000000.DBF"));
}

// A control table that cannot be written is named, with the reason in
// words; the check does not end as if it had finished.
TEST(DriveCheckerTest, AControlTableThatCannotBeWrittenIsNamed) {
  // Each case makes writes to one host file fail with the given errno. The last line names the
  // table, even for the memo file (_CDNDX.FPT gives CTL\_CDNDX.DBF), and gives the errno's text.
  struct Case {
    const char* hostFile;
    int errorNumber;
    const char* lastLine;
  };
  const Case cases[] = {
      {"_MDC.DBF", EIO, "Aborting: cannot write CTL\\_MDC.DBF: Input/output error"},
      {"_CDNDX.FPT", ENOSPC, "Aborting: cannot write CTL\\_CDNDX.DBF: No space left on device"},
      {"_CDNDX.DBF", EFBIG, "Aborting: cannot write CTL\\_CDNDX.DBF: File too large"},
      {"_GSET.DBF", EIO, "Aborting: cannot write CTL\\_GSET.DBF: Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostFile);
    CheckFixture fixture(positions({{'E', 0}, {'F', 0}}));
    sampleDisc(fixture.disc("E"), "e");
    fixture.setDrive('E', fixture.folder() / "discs" / "E");
    injectFileFault(FileOperation::Write, 1, c.errorNumber, c.hostFile);
    const CheckRun run = fixture.runCheck();
    // The fault is cleared so the next case's tables can be written.
    clearFileFaults();
    ASSERT_TRUE(run.abort.has_value());
    EXPECT_EQ(run.transcript.substr(run.transcript.rfind('\n') + 1), c.lastLine);
    // The abort comes before the second position, so no line for F appears.
    EXPECT_EQ(run.transcript.find("Checking drive F:"), std::string::npos);
  }
}

}  // namespace
