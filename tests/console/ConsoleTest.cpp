/*
 * Exercises the console's cell screen: its start-up contents and state, text output inside a
 * window with wrapping, control characters and scrolling, attribute arithmetic, the bounds on
 * windows and cursors, clearing, and rectangle reads and writes of character-and-attribute byte
 * pairs. Every test begins with resetConsoleForTest, because the screen, window, cursor and
 * attribute form one shared state. picture and attributePicture show a rectangle as text rows,
 * each ending in a newline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "console/Console.h"

namespace {

// The whole screen full of '.' in attribute 7, so that a picture shows every
// cell a write or scroll touched.
void fillScreenWithDots() {
  // Two bytes per cell, the character and then its attribute, the same layout readCells and
  // writeCells use.
  std::vector<uint8_t> cells(kScreenBufferBytes);
  for (size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = '.';
    cells[i + 1] = 7;
  }
  // writeCells takes screen coordinates and ignores the window, so this reaches every cell.
  writeCells(1, 1, kScreenColumns, kScreenRows, cells.data());
}

ConsoleState state() {
  ConsoleState s;
  getConsoleState(s);
  return s;
}

TEST(ConsoleTest, StartsBlankInGreyWithWholeScreenWindow) {
  resetConsoleForTest();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      ASSERT_EQ(cellChar(col, row), ' ') << col << "," << row;
      ASSERT_EQ(cellAttr(col, row), 7) << col << "," << row;
    }
  }
  const ConsoleState s = state();
  // The state is compared byte by byte, which pins both its eleven-byte layout and each field's
  // start value; reordering its fields breaks this even if the values stay right.
  const uint8_t want[] = {1, 1, 80, 25, 7, 7, 3, 25, 80, 1, 1};
  static_assert(sizeof(ConsoleState) == sizeof want, "eleven bytes");
  const auto* got = reinterpret_cast<const uint8_t*>(&s);
  for (size_t i = 0; i < sizeof want; ++i) EXPECT_EQ(got[i], want[i]) << "byte " << i;
}

// Writes in the window (11,3)-(15,5), five cells by three rows, from a cursor
// position; the picture covers one cell of border on each side.
struct WriteCase {
  const char* name;
  int startCol, startRow;
  const char* text;
  const char* picture;
  int endCol, endRow;
};

// Cursor ends are relative to the window: fifteen characters fill all 5 by 3 cells, the last one
// scrolls at once, so ABCDE is lost and the cursor ends at (1,3); after AB a line feed keeps
// column 3, and C leaves the cursor at (4,2).
const WriteCase kWriteCases[] = {
    {"plain", 1, 1, "AB", ".......\n.AB   .\n.     .\n.     .\n.......\n", 3, 1},
    {"wraps at the right edge", 1, 1, "ABCDEFG", ".......\n.ABCDE.\n.FG   .\n.     .\n.......\n", 3, 2},
    {"bottom-right cell scrolls at once", 1, 1, "ABCDEFGHIJKLMNO",
     ".......\n.FGHIJ.\n.KLMNO.\n.     .\n.......\n", 1, 3},
    {"line feed keeps the column", 1, 1, "AB\nC", ".......\n.AB   .\n.  C  .\n.     .\n.......\n", 4, 2},
    {"carriage return to column 1", 1, 2, "AB\rC", ".......\n.     .\n.CB   .\n.     .\n.......\n", 2, 2},
    {"backspace in column 1 does nothing", 1, 1, "\bA", ".......\n.A    .\n.     .\n.     .\n.......\n", 2,
     1},
    {"backspace steps left", 1, 1, "AB\bC", ".......\n.AC   .\n.     .\n.     .\n.......\n", 3, 1},
    {"bell draws nothing", 1, 1, "A\aB", ".......\n.AB   .\n.     .\n.     .\n.......\n", 3, 1},
    {"line feed on the bottom row scrolls", 3, 3, "X\n", ".......\n.     .\n.  X  .\n.     .\n.......\n", 4,
     3},
    {"carriage return and line feed", 3, 1, "AB\r\nC", ".......\n.  AB .\n.C    .\n.     .\n.......\n", 2, 2},
};

TEST(ConsoleTest, WriteTextInAWindow) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    fillScreenWithDots();
    // clearWindow also homes the cursor, so the moveCursor below sets the starting cell.
    setWindow(11, 3, 15, 5);
    clearWindow();
    moveCursor(c.startCol, c.startRow);
    writeText(c.text);
    // The picture spans columns 10 to 16 and rows 2 to 6, so its dots show that nothing was
    // written outside the window.
    EXPECT_EQ(picture(10, 2, 16, 6), c.picture);
    EXPECT_EQ(readCursor().col, c.endCol);
    EXPECT_EQ(readCursor().row, c.endRow);
  }
}

TEST(ConsoleTest, ScrollFillsTheNewBottomRowInTheCurrentAttribute) {
  resetConsoleForTest();
  setWindow(1, 1, 3, 2);
  setTextAttr(0x1E);
  writeText("ABCDEF");
  EXPECT_EQ(picture(1, 1, 3, 2), "DEF\n   \n");
  // Row 1 holds DEF because writing F into the bottom-right cell scrolled at once; the new row 2
  // is filled with 1E, and column 4, outside the window, keeps 07.
  EXPECT_EQ(attributePicture(1, 1, 4, 2), "1E1E1E07\n1E1E1E07\n");
}

TEST(ConsoleTest, WriteCharIsAOneCharacterText) {
  resetConsoleForTest();
  setWindow(1, 1, 3, 2);
  for (char c : std::string("AB\bC\rD\nE")) writeChar(c);
  // Trace: A and B at (1,1) and (2,1), backspace to column 2, C overwrites B, carriage return, D
  // at (1,1), line feed to (2,2), E there, and the cursor ends at (3,2).
  EXPECT_EQ(picture(1, 1, 3, 2), "DC \n E \n");
  EXPECT_EQ(readCursor().col, 3);
  EXPECT_EQ(readCursor().row, 2);
}

// The attribute packs blink in bit 7, the background in bits 4 to 6 and the foreground in bits 0
// to 3: background 4 on 8E gives 80|40|0E = CE, background 9 keeps only 1, and colour 8E on 17
// keeps 10 and takes 8E to make 9E.
TEST(ConsoleTest, ColourArithmetic) {
  struct Case {
    const char* name;
    uint8_t start;
    void (*op)();
    uint8_t want;
  };
  const Case cases[] = {
      {"white on blue", 0x07,
       [] {
         setTextBackground(1);
         setTextColor(15);
       },
       0x1F},
      {"background 9 is background 1", 0x07, [] { setTextBackground(9); }, 0x17},
      {"background keeps foreground and blink", 0x8E, [] { setTextBackground(4); }, 0xCE},
      {"colour takes blink, keeps background", 0x17, [] { setTextColor(0x8E); }, 0x9E},
      {"colour drops its background bits", 0x17, [] { setTextColor(0x7F); }, 0x1F},
      {"attribute replaces all", 0x17, [] { setTextAttr(0xA4); }, 0xA4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    setTextAttr(c.start);
    c.op();
    EXPECT_EQ(state().attribute, c.want);
    writeText("x");
    EXPECT_EQ(cellAttr(1, 1), c.want);
  }
}

TEST(ConsoleTest, SetWindowIgnoresRectanglesOffScreenOrBackwards) {
  struct Rect {
    int left, top, right, bottom;
  };
  // Each rectangle breaks exactly one bound: right before left, bottom before top, a zero column
  // or row, column 81 or row 26.
  const Rect bad[] = {{20, 5, 19, 10}, {20, 10, 30, 9}, {0, 5, 30, 10},
                      {20, 0, 30, 10}, {20, 5, 81, 10}, {20, 5, 30, 26}};
  for (const Rect& r : bad) {
    SCOPED_TRACE(::testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
    resetConsoleForTest();
    setWindow(5, 6, 40, 20);
    moveCursor(3, 4);
    // A refused window must leave both the old window and the window-relative cursor untouched.
    setWindow(r.left, r.top, r.right, r.bottom);
    const ConsoleState s = state();
    EXPECT_EQ(s.windowLeft, 5);
    EXPECT_EQ(s.windowTop, 6);
    EXPECT_EQ(s.windowRight, 40);
    EXPECT_EQ(s.windowBottom, 20);
    EXPECT_EQ(s.cursorCol, 3);
    EXPECT_EQ(s.cursorRow, 4);
  }
}

TEST(ConsoleTest, SetWindowMovesTheCursorToItsCorner) {
  resetConsoleForTest();
  moveCursor(30, 12);
  setWindow(80, 25, 80, 25);
  // The window is the single cell (80,25): Z fills it, and the window scrolls that cell blank at
  // once.
  writeText("Z");
  EXPECT_EQ(cellChar(80, 25), ' ');  // the one-cell window scrolled at once
  // setWindow puts the cursor at the new window's top-left corner, so Q lands at (10,4) however
  // the cursor stood before.
  setWindow(10, 4, 20, 8);
  writeText("Q");
  EXPECT_EQ(cellChar(10, 4), 'Q');
}

TEST(ConsoleTest, MoveCursorOutsideTheWindowIsIgnored) {
  // The window is 11 columns by 5 rows, so column 12 and row 6 are the first places past it, while
  // zero and negatives fall below it.
  const int outside[][2] = {{0, 1}, {1, 0}, {12, 1}, {1, 6}, {-3, 2}};
  for (const auto& pos : outside) {
    SCOPED_TRACE(::testing::Message() << pos[0] << "," << pos[1]);
    resetConsoleForTest();
    setWindow(10, 10, 20, 14);
    moveCursor(4, 2);
    moveCursor(pos[0], pos[1]);
    EXPECT_EQ(readCursor().col, 4);
    EXPECT_EQ(readCursor().row, 2);
  }
  // (11,5) is the window's bottom-right cell, screen (20,14), left from the loop's last window;
  // writing there scrolls the window at once.
  moveCursor(11, 5);
  writeText("E");
  EXPECT_EQ(cellChar(20, 13), 'E');  // written in the bottom-right cell, then scrolled up
}

TEST(ConsoleTest, ClearWindowBlanksOnlyTheWindow) {
  resetConsoleForTest();
  fillScreenWithDots();
  setWindow(3, 2, 5, 3);
  moveCursor(2, 2);
  setTextAttr(0x4F);
  clearWindow();
  EXPECT_EQ(picture(2, 1, 6, 4), ".....\n.   .\n.   .\n.....\n");
  EXPECT_EQ(attributePicture(2, 2, 6, 2), "074F4F4F07\n");
  // The cursor was at (2,2) before the clear and ends at the window's (1,1); the 4F fill covers
  // only columns 3 to 5.
  EXPECT_EQ(readCursor().col, 1);
  EXPECT_EQ(readCursor().row, 1);
}

TEST(ConsoleTest, ReadAndWriteCellsOfARectangle) {
  resetConsoleForTest();
  setWindow(1, 1, 80, 2);
  writeText("ABCDEFGHIJ");
  moveCursor(7, 2);
  // 3 columns times 2 rows times 2 bytes per cell.
  uint8_t cells[3 * 2 * 2] = {};
  // readCells uses screen coordinates; row 2 is still blank, since moveCursor writes nothing.
  readCells(2, 1, 4, 2, cells);
  const uint8_t want[] = {'B', 7, 'C', 7, 'D', 7, ' ', 7, ' ', 7, ' ', 7};
  EXPECT_EQ(std::vector<uint8_t>(cells, cells + sizeof cells),
            std::vector<uint8_t>(want, want + sizeof want));

  // Writes the pairs into the screen's bottom-right corner, well outside the two-row window, so
  // writeCells ignores the window.
  writeCells(78, 24, 80, 25, cells);
  EXPECT_EQ(picture(78, 24, 80, 25), "BCD\n   \n");
  EXPECT_EQ(readCursor().col, 7);  // writeCells leaves the cursor
  EXPECT_EQ(readCursor().row, 2);
}

TEST(ConsoleTest, CellRectanglesOffScreenAreIgnored) {
  resetConsoleForTest();
  uint8_t cells[8];
  for (uint8_t& b : cells) b = 'X';
  // Every rectangle below has one bound off-screen or backwards; none may touch a byte, so the X
  // buffer stays whole and the screen edges stay blank.
  readCells(80, 1, 81, 1, cells);
  readCells(3, 2, 2, 2, cells);
  EXPECT_EQ(std::string(cells, cells + 8), "XXXXXXXX");
  writeCells(0, 1, 1, 1, cells);
  writeCells(1, 25, 1, 26, cells);
  writeCells(5, 5, 4, 5, cells);
  EXPECT_EQ(picture(1, 1, 5, 1), "     \n");
  EXPECT_EQ(picture(1, 25, 5, 25), "     \n");
}

}  // namespace
