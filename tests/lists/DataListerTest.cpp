/*
 * Drives the list through its moves, its drawing, its key loop and its empty case, checking screen
 * cells and attributes. ProbeLister counts the rows it draws, so a test can tell a redraw from a
 * marker move. Each move case sets up a fresh console and table, makes its earlier moves,
 * snapshots the screen and resets the draw count, then makes one move and compares record, cursor
 * row, visible rows and the whole screen against what that case expects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChangerTableFixture.h"
#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "console/Console.h"
#include "core/EndMode.h"
#include "input/ReadKey.h"
#include "lists/DataLister.h"

namespace {

constexpr int kLeft = 5, kTop = 3, kWidth = 25, kRows = 12;
// The box's top border, header line and separator take the three rows above; with kTop 3 the first
// list row is screen row 6.
constexpr int kFirstRow = kTop + 3;  // screen row of list row 0
// expectedRows puts the marker at index 1 of a line that starts at kLeft + 1, which is this
// column.
constexpr int kMarkerCol = kLeft + 2;

// A list that writes each record as two blanks and its disc number (which is
// its record number) and counts the rows it writes, so that a redraw shows.
class ProbeLister : public DataLister {
 public:
  explicit ProbeLister(DataFile& table) : DataLister(table, kLeft, kTop, kWidth, kRows) {}
  int handleKey(int key) override {
    handled.push_back(key);
    // Returning 1 for 'Q' ends run(), as RunHandsOtherKeysOnUnchangedAndRestoresTheConsole relies
    // on; every other key returns 0 and keeps the loop going.
    return key == 'Q' ? 1 : 0;
  }
  void drawRecord() override {
    ++rowsDrawn;
    writeText("  ");
    writeText(file.field("DISKNUM").text());
  }
  int32_t current() const { return currentRec; }
  int row() const { return cursorRow; }

  int rowsDrawn = 0;
  std::vector<int> handled;
};

void move(ProbeLister& list, char step) {
  switch (step) {
    case 'h':
      list.home();
      break;
    case 'u':
      list.lineUp();
      break;
    case 'p':
      list.pageUp();
      break;
    case 'e':
      list.end();
      break;
    case 'd':
      list.lineDown();
      break;
    case 'n':
      list.pageDown();
      break;
    default:
      // FAIL() returns from this void helper, so an unknown letter in a case's moves stops that
      // move only.
      FAIL() << "no move " << step;
  }
}

// The list as it must stand: records top.. on the rows, blanks past the last
// record, the marker on `row` only.
std::string expectedRows(int top, int row, int records) {
  // Rows past the last record stay blank; for record 12 the number fills indexes 3 and 4, so
  // numbers end at the fifth cell whatever their width.
  std::string rows;
  for (int i = 0; i < kRows; ++i) {
    std::string line(kWidth, ' ');
    const int record = top + i;
    if (record <= records) {
      const std::string number = std::to_string(record);
      line.replace(5 - number.size(), number.size(), number);
    }
    if (i == row) line[1] = '\xAF';
    rows += line + "\n";
  }
  return rows;
}

enum class Effect { Nothing, MarkerMove, Redraw };

struct MoveCase {
  int records;
  const char* before;  // moves made first: h home, u up, p PgUp, e end, d down, n PgDn
  char key;
  int wantRecord, wantRow, wantTop;
  Effect effect;
};

// For example, 40 records after "nn": each PgDn moves the top by kRows, 1 to 13 to 25; a third
// would put the top at 37, but the last full page starts at 40 - 12 + 1 = 29, so the top stops at
// 29 and record 37 lands on row 8.
const MoveCase kMoveCases[] = {
    {5, "", 'd', 2, 1, 1, Effect::MarkerMove},
    {5, "", 'u', 1, 0, 1, Effect::Nothing},
    {5, "", 'h', 1, 0, 1, Effect::Nothing},
    {5, "", 'p', 1, 0, 1, Effect::Nothing},
    {5, "", 'e', 5, 4, 1, Effect::MarkerMove},
    {5, "", 'n', 5, 4, 1, Effect::Redraw},  // the last page is the one shown
    {5, "e", 'd', 5, 4, 1, Effect::Nothing},
    {5, "e", 'e', 5, 4, 1, Effect::Nothing},
    {5, "e", 'n', 5, 4, 1, Effect::Nothing},
    {5, "e", 'u', 4, 3, 1, Effect::MarkerMove},
    {5, "e", 'h', 1, 0, 1, Effect::MarkerMove},
    {5, "e", 'p', 1, 0, 1, Effect::MarkerMove},
    {12, "", 'n', 12, 11, 1, Effect::MarkerMove},
    {12, "", 'e', 12, 11, 1, Effect::MarkerMove},
    {12, "e", 'd', 12, 11, 1, Effect::Nothing},
    {12, "ddd", 'p', 1, 0, 1, Effect::MarkerMove},
    {13, "ddddddddddd", 'd', 13, 11, 2, Effect::Redraw},
    {13, "", 'e', 13, 11, 2, Effect::Redraw},
    {13, "", 'n', 13, 11, 2, Effect::Redraw},
    {13, "e", 'u', 12, 10, 2, Effect::MarkerMove},
    {13, "e", 'h', 1, 0, 1, Effect::Redraw},
    {13, "e", 'p', 1, 0, 1, Effect::Redraw},
    {13, "e", 'n', 13, 11, 2, Effect::Nothing},
    {13, "euuuuuuuuuuu", 'u', 1, 0, 1, Effect::Redraw},
    {40, "", 'n', 13, 0, 13, Effect::Redraw},
    {40, "nn", 'n', 37, 8, 29, Effect::Redraw},
    {40, "nnn", 'n', 40, 11, 29, Effect::MarkerMove},
    {40, "ddddd", 'n', 18, 5, 13, Effect::Redraw},
    {40, "", 'e', 40, 11, 29, Effect::Redraw},
    {40, "e", 'd', 40, 11, 29, Effect::Nothing},
    {40, "nnnu", 'e', 40, 11, 29, Effect::MarkerMove},
    {40, "n", 'e', 40, 11, 29, Effect::Redraw},
    {40, "e", 'p', 28, 11, 17, Effect::Redraw},
    {40, "epp", 'p', 4, 3, 1, Effect::Redraw},
    {40, "eppp", 'p', 1, 0, 1, Effect::MarkerMove},
    {40, "e", 'h', 1, 0, 1, Effect::Redraw},
    {40, "ddd", 'h', 1, 0, 1, Effect::MarkerMove},
    {40, "n", 'h', 1, 0, 1, Effect::Redraw},
    {40, "n", 'u', 12, 0, 12, Effect::Redraw},
    {40, "euuuuuuuuuuu", 'u', 28, 0, 28, Effect::Redraw},
};

// Every cell outside the marker column is the same in both screens.
bool onlyMarkerColumnDiffers(const std::string& before, const std::string& after) {
  // i % width is the 0-based column, so adding 1 gives the 1-based screen column that kMarkerCol
  // uses.
  const int width = kScreenColumns + 1;  // a picture row and its "\n"
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i] && static_cast<int>(i % width) + 1 != kMarkerCol) return false;
  }
  return true;
}

TEST(DataListerTest, SixMovesOverTablesOfDifferentLengths) {
  for (const MoveCase& c : kMoveCases) {
    SCOPED_TRACE(std::to_string(c.records) + " records, after \"" + c.before + "\", key " + c.key);
    resetConsoleForTest();
    ChangerTableFixture fixture(c.records);
    ProbeLister list(fixture.table());
    list.show();
    for (const char* step = c.before; *step; ++step) move(list, *step);
    const std::string screenBefore = picture(1, 1, 80, 25);
    // Reset after the earlier moves, so only the move under test counts.
    list.rowsDrawn = 0;
    move(list, c.key);
    EXPECT_EQ(list.current(), c.wantRecord);
    EXPECT_EQ(list.row(), c.wantRow);
    EXPECT_EQ(picture(kLeft + 1, kFirstRow, kLeft + kWidth, kFirstRow + kRows - 1),
              expectedRows(c.wantTop, c.wantRow, c.records));
    const std::string screenAfter = picture(1, 1, 80, 25);
    switch (c.effect) {
      case Effect::Nothing:
        EXPECT_EQ(list.rowsDrawn, 0);
        EXPECT_EQ(screenAfter, screenBefore);
        break;
      case Effect::MarkerMove:
        EXPECT_EQ(list.rowsDrawn, 0);
        EXPECT_TRUE(onlyMarkerColumnDiffers(screenBefore, screenAfter));
        break;
      case Effect::Redraw:
        // A redraw draws every visible row: with 13 records and the top at 2, min(12, 13 - 2 + 1)
        // gives 12 rows.
        EXPECT_EQ(list.rowsDrawn, std::min(kRows, c.records - c.wantTop + 1));
        break;
    }
  }
}

TEST(DataListerTest, ShowDrawsBoxHeaderAndRowsInTheListColours) {
  resetConsoleForTest();
  ChangerTableFixture fixture(3);
  ProbeLister list(fixture.table());
  list.show();
  EXPECT_EQ(picture(kLeft, kTop, kLeft + kWidth + 1, kTop + 2), "\xC9" + std::string(kWidth, '\xCD') +
                                                                    "\xBB\n"
                                                                    "\xBA" +
                                                                    std::string(kWidth, ' ') +
                                                                    "\xBA\n"
                                                                    "\xC7" +
                                                                    std::string(kWidth, '\xC4') + "\xB6\n");
  // The separator row's first three cells have attribute 0x1E, so the box shares the marker's
  // colour.
  EXPECT_EQ(attributePicture(kLeft, kTop + 2, kLeft + 2, kTop + 2), "1E1E1E\n");
  // The bottom border sits below the header rows and kRows list rows, at kTop + kRows + 3.
  EXPECT_EQ(cellChar(kLeft, kTop + kRows + 3), 0xC8);
  EXPECT_EQ(cellAttr(kLeft + 3, kFirstRow), 0x1F);   // row text white on blue
  EXPECT_EQ(cellAttr(kMarkerCol, kFirstRow), 0x1E);  // the marker yellow
  EXPECT_EQ(cursorShape(), CursorHidden);
}

TEST(DataListerTest, RunHandsOtherKeysOnUnchangedAndRestoresTheConsole) {
  resetConsoleForTest();
  setTextAttr(0x07);
  moveCursor(40, 20);
  ChangerTableFixture fixture(5);
  ProbeLister list(fixture.table());
  // The list moves on the two Down keys itself and never passes them on; 'x', F1 and 'Q' go to
  // handleKey, and 'Q' ends the run on record 3.
  ScriptedKeys keys({kKeyDown, 'x', kKeyDown, kKeyF1, 'Q'});
  list.run();
  EXPECT_EQ(list.handled, (std::vector<int>{'x', kKeyF1, 'Q'}));
  EXPECT_EQ(list.current(), 3);
  ConsoleState state;
  getConsoleState(state);
  // The attribute and cursor set before run() come back afterwards, though the list drew in its
  // own colours.
  EXPECT_EQ(state.attribute, 0x07);
  EXPECT_EQ(state.cursorCol, 40);
  EXPECT_EQ(state.cursorRow, 20);
}

TEST(DataListerTest, FailedReadReachesTheSubclass) {
  resetConsoleForTest();
  ChangerTableFixture fixture(5);
  ProbeLister list(fixture.table());
  // Once the scripted keys are spent, the read fails: handleKey still gets kKeyFailed before run()
  // throws EndMode.
  ScriptedKeys keys({'x'});  // then the keyboard is gone
  EXPECT_THROW(list.run(), EndMode);
  EXPECT_EQ(list.handled, (std::vector<int>{'x', kKeyFailed}));
}

TEST(DataListerTest, EmptyTableShowsMessageWaitsForOneKeyAndDrawsNoBox) {
  resetConsoleForTest();
  ChangerTableFixture fixture(0);
  ProbeLister list(fixture.table());
  // The pause after the message takes 'Q' without passing it to handleKey, which leaves 'z' for
  // the readKey below.
  ScriptedKeys keys({'Q', 'z'});
  list.run();
  EXPECT_TRUE(list.handled.empty());
  EXPECT_EQ(readKey(), 'z');  // the pause took exactly one key
  const std::string screen = picture(1, 1, 80, 25);
  EXPECT_NE(screen.find("No records in database."), std::string::npos);
  EXPECT_NE(screen.find("Press any key..."), std::string::npos);
  EXPECT_EQ(screen.find('\xC9'), std::string::npos);
}

}  // namespace
