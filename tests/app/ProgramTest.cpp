// The entry function in process: the choice of mode, the end-of-run screen and
// the run-abort, in temporary data folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "app/Program.h"
#include "core/Version.h"
#include "screen/Console.h"
#include "screen/TextWin.h"
#include "tables/DataFile.h"
#include "tables/DataFileHandler.h"

namespace {

const char kMessage[] = "Please run KORVETT.EXE to install Tamsel.";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X's in place, so the pattern must be a writable array.
    char pattern[] = "/tmp/quennet-app-XXXXXX";
    folder_ = mkdtemp(pattern);
    previous_ = std::filesystem::current_path();
    // Each test works in its own folder, so relative paths such as CTL land there. TearDown
    // restores the previous folder before removing this one.
    std::filesystem::current_path(folder_);
    resetConsoleForTest();
    theTextWin.clear();
    theDataFileHandler.clearError();
  }
  void TearDown() override {
    theDataFileHandler.clearError();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  int run(std::vector<std::string> args) {
    // argv follows the C convention: the program name first and a final null pointer that argc
    // does not count. Each a.data() points into args, which lives for the whole call.
    std::vector<char*> argv{const_cast<char*>("quennet")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return quennetMain(static_cast<int>(argv.size() - 1), argv.data());
  }

  // The control tables as the installer makes them; the changer table holds
  // `positions` records.
  void makeControlTables(int positions) {
    std::filesystem::create_directory("CTL");
    DataFile settings("CTL\\_GSET.DBF");
    settings.addField("XDISK_CMD", 'C', 120, 0);
    settings.addField("HIGHNDX", 'N', 6, 0);
    ASSERT_EQ(settings.create(), 0);
    settings.appendStart(0);
    settings.field("HIGHNDX").putInt(0);
    settings.append();
    settings.close();
    DataFile changer("CTL\\_MDC.DBF");
    changer.addField("DRIVELTR", 'C', 1, 0);
    changer.addField("DISKNUM", 'N', 3, 0);
    changer.addField("NDXFILE", 'C', 12, 0);
    ASSERT_EQ(changer.create(), 0);
    // One changer record per position, with DISKNUM counting from 0.
    for (int i = 0; i < positions; ++i) {
      changer.appendStart(0);
      changer.field("DRIVELTR").putText("E");
      changer.field("DISKNUM").putInt(i);
      changer.append();
    }
    changer.close();
  }

  long changerRecords() {
    // Opens the table afresh each time, so the count reflects what the run wrote.
    DataFile changer("CTL\\_MDC.DBF");
    EXPECT_EQ(changer.open(), 0);
    long count = changer.recCount();
    changer.close();
    return count;
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

// Searches only screen row 2, columns 1 to 80.
bool screenShowsMessage() { return picture(1, 2, 80, 2).find(kMessage) != std::string::npos; }

}  // namespace

// Without control tables the interactive mode says so; the unattended mode is silent.
TEST_F(ProgramTest, FirstArgumentChoosesTheMode) {
  struct Case {
    std::vector<std::string> args;
    bool unattended;
  };
  // Only an exact "/C" or "/c" as the first argument selects unattended mode. A trailing blank, a
  // dash, extra letters or a later position do not. "--help" after "/C" is ignored, and near
  // spellings of the help and version words fall into interactive mode.
  const Case cases[] = {
      {{"/C"}, true},
      {{"/c"}, true},
      {{"/C", "extra"}, true},
      {{}, false},
      {{"/C "}, false},
      {{"-C"}, false},
      {{"/CX"}, false},
      {{"x", "/C"}, false},
      {{""}, false},
      // Only the exact words "--help" and "--version" come before the rule.
      {{"/C", "--help"}, true},
      {{"--HELP"}, false},
      {{"--Version"}, false},
      {{"--help "}, false},
      {{"-h"}, false},
      {{"--help=x"}, false},
      {{"x", "--version"}, false},
  };
  for (const Case& c : cases) {
    resetConsoleForTest();
    theTextWin.clear();
    ScriptedKeys keys({});
    EXPECT_EQ(run(c.args), 0);
    // Names the row in any failure message, since all rows share one assertion.
    std::string first = c.args.empty() ? "(none)" : "'" + c.args[0] + "'";
    EXPECT_EQ(screenShowsMessage(), !c.unattended) << "first argument " << first;
  }
}

// "--help" and "--version" print on standard output and return at once: the
// screen keeps what it showed, no key is read and no table or folder is made,
// even where the control tables are missing or present.
TEST_F(ProgramTest, HelpAndVersionPrintWithoutTouchingScreenOrTables) {
  struct Case {
    std::vector<std::string> args;
    bool withTables;
    std::string wantStart;
  };
  const std::string version = versionLine("quennet");
  const Case cases[] = {
      {{"--help"}, false, "Usage: quennet [/C]\n"},
      {{"--help"}, true, "Usage: quennet [/C]\n"},
      {{"--version"}, false, version},
      {{"--version", "/C"}, true, version},
      {{"--help", "--version"}, false, "Usage: quennet [/C]\n"},
  };
  for (const Case& c : cases) {
    const std::string row = "arguments '" + c.args[0] + "'" + (c.withTables ? " with tables" : "");
    // Each row starts without CTL, since an earlier row may have made it.
    std::filesystem::remove_all("CTL");
    if (c.withTables) makeControlTables(1);
    resetConsoleForTest();
    theTextWin.clear();
    theTextWin.write("left as it was");
    // Screen, cursor, keys and the table's write time are captured before the run to show
    // afterwards that nothing changed.
    const std::string screenBefore = picture(1, 1, 80, 25);
    const ScreenPos cursorBefore = readCursor();
    ScriptedKeys keys({'y'});
    // When the table is missing, a default time is kept; it is compared only in rows that made the
    // tables.
    const auto tablesBefore = std::filesystem::exists("CTL/_MDC.DBF")
                                  ? std::filesystem::last_write_time("CTL/_MDC.DBF")
                                  : std::filesystem::file_time_type();

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(run(c.args), 0) << row;
    const std::string printed = ::testing::internal::GetCapturedStdout();

    // A compare result of 0 means the output starts with wantStart. With "--help" before
    // "--version", the usage text comes first.
    EXPECT_EQ(printed.compare(0, c.wantStart.size(), c.wantStart), 0) << row << " printed:\n" << printed;
    EXPECT_EQ(picture(1, 1, 80, 25), screenBefore) << row;
    EXPECT_EQ(readCursor().col, cursorBefore.col) << row;
    EXPECT_EQ(readCursor().row, cursorBefore.row) << row;
    // The scripted 'y' must still be waiting, which shows no key was read.
    EXPECT_EQ(keys.remaining(), 1u) << row;
    EXPECT_FALSE(std::filesystem::exists("DISKINFO")) << row;
    // CTL exists afterwards only where the row made it, so neither word created the folder.
    EXPECT_EQ(std::filesystem::exists("CTL"), c.withTables) << row;
    if (c.withTables) {
      EXPECT_EQ(changerRecords(), 1) << row;
      EXPECT_EQ(std::filesystem::last_write_time("CTL/_MDC.DBF"), tablesBefore) << row;
    }
  }
}

// The version line names the program and a version of three numbers.
TEST(VersionTest, VersionLineNamesProgramAndNumbers) {
  const std::string version = quennetVersion();
  // Only digits and dots, with exactly two dots: three numbers such as 1.2.3.
  EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
  EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
  EXPECT_EQ(versionLine("korvett"), "korvett (Quennet) " + version + "\n");
}

TEST_F(ProgramTest, UnattendedWithoutChangerTableLeavesABlankScreen) {
  EXPECT_EQ(run({"/C"}), 0);
  std::string blank;
  // 25 rows of 80 blanks, each ending in a newline as picture returns them.
  for (int row = 1; row <= 25; ++row) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(picture(1, 1, 80, 25), blank);
  EXPECT_EQ(cellAttr(1, 1), 0x0F);  // cleared white on black
  ScreenPos cursor = readCursor();
  EXPECT_EQ(cursor.col, 1);
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursorShape(), CursorUnderline);
  EXPECT_FALSE(std::filesystem::exists("DISKINFO"));  // no check ran
}

TEST_F(ProgramTest, InteractiveWithoutSettingsTableAsksForTheInstaller) {
  std::filesystem::create_directory("CTL");
  // Only the changer table exists, and its bytes are not a table. The run is still expected to
  // stop at the missing settings table, with the installer message.
  std::ofstream("CTL/_MDC.DBF") << "not looked at";
  EXPECT_EQ(run({}), 0);
  // The message is 41 characters long, so columns 1 to 41 of row 2 hold exactly that text.
  EXPECT_EQ(picture(1, 2, 41, 2), std::string(kMessage) + "\n");
  // The shell continues on the row below the message, not over it.
  EXPECT_EQ(readCursor().row, 3);
  EXPECT_EQ(readCursor().col, 1);
}

TEST_F(ProgramTest, DecliningTheFirstRunDialogClearsTheScreenAndKeepsTheTableEmpty) {
  makeControlTables(0);
  ScriptedKeys keys({'x', 'n'});
  EXPECT_EQ(run({}), 0);
  // No keys left means the dialog read both the 'x' and the 'n'.
  EXPECT_EQ(keys.remaining(), 0u);
  EXPECT_EQ(changerRecords(), 0);
  EXPECT_EQ(cellChar(40, 12), ' ');
  EXPECT_EQ(cellAttr(40, 12), 0x07);
  EXPECT_EQ(readCursor().col, 1);
  EXPECT_EQ(readCursor().row, 1);
  EXPECT_EQ(cursorShape(), CursorUnderline);
}

TEST_F(ProgramTest, EditorLeftWithEscPacksAndClearsTheScreen) {
  makeControlTables(3);
  // Starting from three records, this key script must leave two after the run.
  ScriptedKeys keys({kKeyDown, 'd', kKeyEsc});
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(changerRecords(), 2);
  EXPECT_EQ(picture(1, 1, 80, 1), std::string(80, ' ') + "\n");
  EXPECT_EQ(cellAttr(1, 1), 0x07);
}

TEST_F(ProgramTest, ChangerTableThatDoesNotOpenIsNamedAndEndsTheRun) {
  makeControlTables(1);
  // trunc replaces the valid table with plain text, so opening it fails, and the report must name
  // the table.
  std::ofstream("CTL/_MDC.DBF", std::ios::trunc) << "this is not a table";
  ScriptedKeys keys({kKeyEnter});  // acknowledges the engine's error report
  EXPECT_EQ(run({}), 0);
  std::string screen = picture(1, 1, 80, 25);
  EXPECT_NE(screen.find("Error Number"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cannot open the changer table CTL\\_MDC.DBF"), std::string::npos) << screen;
}
