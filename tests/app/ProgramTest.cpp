// The entry function in process: the choice of mode, the end-of-run screen and
// the run-abort, in temporary data folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "TempFolder.h"
#include "app/Program.h"
#include "catalog/layout/TableLayouts.h"
#include "screen/Console.h"
#include "screen/TextWin.h"
#include "tables/DataFile.h"
#include "tables/DataFileHandler.h"

namespace {

const char kMessage[] = "Please run KORVETT.EXE to install Tamsel.";

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    resetConsoleForTest();
    theTextWin.clear();
    theDataFileHandler.clearError();
  }
  void TearDown() override {
    theDataFileHandler.clearError();
    std::filesystem::current_path(previous_);
  }

  int run(std::vector<std::string> args) {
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
    catalog::defineTable(settings, catalog::settingsLayout());
    ASSERT_EQ(settings.create(), 0);
    settings.appendStart(0);
    settings.field("HIGHNDX").putInt(0);
    settings.append();
    settings.close();
    DataFile changer("CTL\\_MDC.DBF");
    catalog::defineTable(changer, catalog::changerLayout());
    ASSERT_EQ(changer.create(), 0);
    for (int i = 0; i < positions; ++i) {
      changer.appendStart(0);
      changer.field("DRIVELTR").putText("E");
      changer.field("DISKNUM").putInt(i);
      changer.append();
    }
    changer.close();
  }

  long changerRecords() {
    DataFile changer("CTL\\_MDC.DBF");
    EXPECT_EQ(changer.open(), 0);
    long count = changer.recCount();
    changer.close();
    return count;
  }

  TempFolder temp_{"quennet-app"};
  std::filesystem::path folder_ = temp_.path();
  std::filesystem::path previous_;
};

bool screenShowsMessage() { return picture(1, 2, 80, 2).find(kMessage) != std::string::npos; }

}  // namespace

// Without control tables the interactive mode says so; the unattended mode is silent.
TEST_F(ProgramTest, FirstArgumentChoosesTheMode) {
  struct Case {
    std::vector<std::string> args;
    bool unattended;
  };
  const Case cases[] = {
      {{"/C"}, true},  {{"/c"}, true},   {{"/C", "extra"}, true}, {{}, false},   {{"/C "}, false},
      {{"-C"}, false}, {{"/CX"}, false}, {{"x", "/C"}, false},    {{""}, false},
  };
  for (const Case& c : cases) {
    resetConsoleForTest();
    theTextWin.clear();
    ScriptedKeys keys({});
    EXPECT_EQ(run(c.args), 0);
    std::string first = c.args.empty() ? "(none)" : "'" + c.args[0] + "'";
    EXPECT_EQ(screenShowsMessage(), !c.unattended) << "first argument " << first;
  }
}

TEST_F(ProgramTest, UnattendedWithoutChangerTableLeavesABlankScreen) {
  EXPECT_EQ(run({"/C"}), 0);
  std::string blank;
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
  std::ofstream("CTL/_MDC.DBF") << "not looked at";
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(picture(1, 2, 41, 2), std::string(kMessage) + "\n");
  // The shell continues on the row below the message, not over it.
  EXPECT_EQ(readCursor().row, 3);
  EXPECT_EQ(readCursor().col, 1);
}

TEST_F(ProgramTest, DecliningTheFirstRunDialogClearsTheScreenAndKeepsTheTableEmpty) {
  makeControlTables(0);
  ScriptedKeys keys({'x', 'n'});
  EXPECT_EQ(run({}), 0);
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
  ScriptedKeys keys({kKeyDown, 'd', kKeyEsc});
  EXPECT_EQ(run({}), 0);
  EXPECT_EQ(changerRecords(), 2);
  EXPECT_EQ(picture(1, 1, 80, 1), std::string(80, ' ') + "\n");
  EXPECT_EQ(cellAttr(1, 1), 0x07);
}

TEST_F(ProgramTest, ChangerTableThatDoesNotOpenIsNamedAndEndsTheRun) {
  makeControlTables(1);
  std::ofstream("CTL/_MDC.DBF", std::ios::trunc) << "this is not a table";
  ScriptedKeys keys({kKeyEnter});  // acknowledges the engine's error report
  EXPECT_EQ(run({}), 0);
  std::string screen = picture(1, 1, 80, 25);
  EXPECT_NE(screen.find("Error Number"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Cannot open the changer table CTL\\_MDC.DBF"), std::string::npos) << screen;
}
