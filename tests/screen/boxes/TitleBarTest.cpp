/*
 * Tests that drawTitleBar covers rows 1 to 24 with one fill character in attribute 0x79. Row 25
 * gets a blank, the title cut to 27 characters, and kTitleBarText, padded with blanks to 80
 * columns in attribute 0x74. The console's window, attribute and cursor are left as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CellPicture.h"
#include "screen/TitleBar.h"

namespace {

struct TitleCase {
  const char* title;
  std::string shown;  // what follows the leading blank on row 25
};

// Cut at 27 characters: a 28-character title loses its last one, and an empty title leaves the
// blank followed directly by kTitleBarText.
const TitleCase kCases[] = {
    {"Quennet", "Quennet"},
    {"", ""},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},   // 27: whole
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0"},  // 28: cut
    {"A title far longer than the room on the title line", "A title far longer than the"},
};

TEST(TitleBarTest, BackgroundAndTitleLine) {
  // The blank, 27 title characters and at most 51 more come to at most 79 cells, so the expected
  // line always fits in 80 columns.
  ASSERT_LE(std::strlen(kTitleBarText), 51u);
  for (const TitleCase& c : kCases) {
    SCOPED_TRACE(c.title);
    resetConsoleForTest();
    drawTitleBar(c.title);
    for (int row = 1; row <= 24; ++row) {
      ASSERT_EQ(rowText(row), std::string(80, '\xB0')) << "row " << row;
      for (int col = 1; col <= 80; ++col) ASSERT_EQ(cellAttr(col, row), 0x79) << col << "," << row;
    }
    std::string line = " " + c.shown + kTitleBarText;
    line.resize(80, ' ');
    EXPECT_EQ(rowText(25), line);
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(cellAttr(col, 25), 0x74) << col;
  }
}

TEST(TitleBarTest, LeavesWindowAttributeAndCursorAlone) {
  resetConsoleForTest();
  setWindow(5, 5, 30, 10);
  setTextAttr(0x1F);
  moveCursor(4, 3);
  ConsoleState before;
  getConsoleState(before);
  drawTitleBar("Quennet");
  ConsoleState after;
  getConsoleState(after);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  // The window was set to (5,5)-(30,10), yet cell (1,1) outside it is filled, so the title bar
  // ignores the window.
  EXPECT_EQ(cellChar(1, 1), 0xB0);  // drawn over the whole screen all the same
}

}  // namespace
