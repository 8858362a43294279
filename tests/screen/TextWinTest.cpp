/*
 * Tests TextWin, a rectangle of the screen with its own 1-based cursor, by reading back what
 * write, newline, clear and setRect put into the shared console cell model. Each test resets the
 * console first. Helpers label every row or snapshot the whole screen and the console's window,
 * attribute and cursor, so a test can see that a window draws only inside itself and puts the
 * console state back after every call. The cases cover scrolling at the bottom row, wrapping, tab
 * stops, integer text, chained writes, and the default and screen-wide windows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "screen/TextWin.h"

namespace {

// Rows 1 to 25 of the screen hold "row 1" ... "row 25".
void numberEveryRow() {
  // Each row is labelled, so a scrolled, kept or overwritten row can be recognised in the picture.
  for (int row = 1; row <= kScreenRows; ++row) {
    moveCursor(1, row);
    writeText(("row " + std::to_string(row)).c_str());
  }
}

std::vector<uint8_t> wholeScreen() {
  std::vector<uint8_t> cells(kScreenBufferBytes);
  readCells(1, 1, kScreenColumns, kScreenRows, cells.data());
  return cells;
}

// The console's window, attribute and cursor, to see that a window put them back.
std::vector<uint8_t> consoleState() {
  ConsoleState s;
  getConsoleState(s);
  // The state is copied byte for byte, so any change to any field makes two snapshots unequal.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&s);
  return std::vector<uint8_t>(bytes, bytes + sizeof s);
}

class TextWinTest : public ::testing::Test {
 protected:
  void SetUp() override { resetConsoleForTest(); }
};

TEST_F(TextWinTest, NewlineOnTheBottomRowScrollsTheWholeScreen) {
  numberEveryRow();
  TextWin win(1, 1, 80, 25);
  // The cursor is relative to the window; row 25 is its bottom row, so the newline must scroll.
  win.cursor = ScreenPos{12, 25};
  win.newline();
  // Everything moved up one row, row 25 is now blank, and the cursor stays on the bottom row at
  // column 1.
  EXPECT_EQ(picture(1, 1, 6, 1), "row 2 \n");
  EXPECT_EQ(picture(1, 24, 6, 25), "row 25\n      \n");
  EXPECT_EQ(win.cursorCol(), 1);
  EXPECT_EQ(win.cursorRow(), 25);
}

TEST_F(TextWinTest, NewlineAboveTheBottomDrawsNothing) {
  numberEveryRow();
  const std::vector<uint8_t> before = wholeScreen();
  TextWin win(1, 5, 30, 9);
  // The window covers screen rows 5 to 9, and row 4 is its second-last row, so the newline only
  // moves the cursor to window row 5 (screen row 9) without blanking it.
  win.cursor = ScreenPos{7, 4};
  win.newline();
  EXPECT_EQ(wholeScreen(), before);
  EXPECT_EQ(win.cursorCol(), 1);
  EXPECT_EQ(win.cursorRow(), 5);
  win.write("X");  // the old text of the row stays beside it
  EXPECT_EQ(picture(1, 9, 6, 9), "Xow 9 \n");
}

TEST_F(TextWinTest, LongTextRunsOnAndScrollsAtTheBottomRightCell) {
  // The window is 4 by 2. "abcdef" wraps after four characters. Writing "gh" fills the
  // bottom-right cell, and the window scrolls at once, leaving the cursor at (1,2) on a blank row.
  TextWin win(5, 3, 8, 4);
  win.write("abcdef");
  EXPECT_EQ(picture(5, 3, 8, 4), "abcd\nef  \n");
  EXPECT_EQ(win.cursorCol(), 3);
  EXPECT_EQ(win.cursorRow(), 2);
  win.write("gh");
  EXPECT_EQ(picture(5, 3, 8, 4), "efgh\n    \n");
  EXPECT_EQ(win.cursorCol(), 1);
  EXPECT_EQ(win.cursorRow(), 2);
}

struct TabCase {
  const char* name;
  int startCol;
  const char* text;
  int column;  // where the character after the tab lands
};

// A tab moves to the next multiple of eight that is greater than the current column: from column 1
// the next character lands at 8, from 8 or 9 it lands at 16, and from 16 it lands at 24.
const TabCase kTabCases[] = {
    {"tab in column 1 gives 7 blanks", 1, "\tX", 8},
    {"tab in column 8 gives 8 blanks", 8, "\tX", 16},
    {"tab in column 9", 9, "\tX", 16},
    {"tab after text", 1, "abc\tX", 8},
    {"second tab", 1, "a\tb\tX", 16},
    {"tab at column 16", 1, "abcdefghijklmno\tX", 24},
};

TEST_F(TextWinTest, TabsStopAtMultiplesOfEight) {
  for (const TabCase& c : kTabCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    TextWin win(1, 1, 80, 25);
    win.cursor = ScreenPos{static_cast<int16_t>(c.startCol), 1};
    win.write(c.text);
    EXPECT_EQ(cellChar(c.column, 1), 'X');
    EXPECT_EQ(cellChar(c.column - 1, 1), ' ');
    EXPECT_EQ(win.cursorCol(), c.column + 1);
  }
}

TEST_F(TextWinTest, TabCharacterStopsAtMultiplesOfEight) {
  // A lone tab moves the cursor to the stop without writing a character there: 7 goes to 8, 15
  // goes to 16.
  const int cases[][2] = {{1, 8}, {7, 8}, {8, 16}, {9, 16}, {15, 16}, {16, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from column " << c[0]);
    resetConsoleForTest();
    TextWin win(1, 1, 80, 25);
    win.cursor = ScreenPos{static_cast<int16_t>(c[0]), 1};
    win.write('\t');
    EXPECT_EQ(win.cursorCol(), c[1]);
  }
}

TEST_F(TextWinTest, IntegersArePlainDigits) {
  const struct {
    int32_t value;
    const char* want;
  } cases[] = {{-5, "-5"}, {1234567, "1234567"}, {0, "0"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    resetConsoleForTest();
    TextWin win(1, 1, 80, 25);
    win.write(c.value);
    // The "|" makes the picture one column wider than the digits, so it also shows the blank after
    // them; the cursor sits on that column.
    const std::string want = std::string(c.want) + "|";
    EXPECT_EQ(picture(1, 1, static_cast<int>(want.size()), 1), std::string(c.want) + " \n");
    EXPECT_EQ(win.cursorCol(), static_cast<int>(want.size()));
  }
}

TEST_F(TextWinTest, ChainedLineInTheCurrentAttribute) {
  setTextAttr(0x1E);
  TextWin win(1, 1, 80, 25);
  // The newline moves from row 1 to row 2 first. Each write returns the window, so char, string
  // and integer writes chain.
  win.newline().write("Checking drive ").write('E').write(':').write(" Disk ").write(3);
  EXPECT_EQ(picture(1, 2, 25, 2), "Checking drive E: Disk 3 \n");
  EXPECT_EQ(cellAttr(1, 2), 0x1E);
  EXPECT_EQ(cellAttr(24, 2), 0x1E);
  // Column 25 was never written, so it keeps the 0x07 left by the console reset.
  EXPECT_EQ(cellAttr(25, 2), 0x07);
}

TEST_F(TextWinTest, EveryOperationPutsTheConsoleBack) {
  // The console's own window, cursor and attribute differ from the TextWin's, so anything the
  // window fails to put back shows up.
  setWindow(40, 10, 60, 20);
  moveCursor(5, 6);
  setTextAttr(0x4F);
  const std::vector<uint8_t> before = consoleState();
  // TextWin corners are screen-absolute: (2,2) to (20,4) lies outside the console window (40,10)
  // to (60,20), yet the text appears there.
  TextWin win(2, 2, 20, 4);
  const struct {
    const char* name;
    void (*op)(TextWin&);
  } ops[] = {
      {"clear", [](TextWin& w) { w.clear(); }},
      {"newline", [](TextWin& w) { w.newline(); }},
      {"write text", [](TextWin& w) { w.write("hello there, a long line\n"); }},
      {"write char", [](TextWin& w) { w.write('c'); }},
      {"write number", [](TextWin& w) { w.write(42); }},
  };
  for (const auto& op : ops) {
    SCOPED_TRACE(op.name);
    op.op(win);
    EXPECT_EQ(consoleState(), before);
  }
  // The line feed on the bottom row scrolled the window; the column stayed.
  EXPECT_EQ(picture(1, 1, 21, 5), std::string(21, ' ') + "\n" + " hello there, a long \n" + "  line" +
                                      std::string(15, ' ') + "\n" + "      c42" + std::string(12, ' ') +
                                      "\n" + std::string(21, ' ') + "\n");
}

TEST_F(TextWinTest, ClearBlanksTheRectangleAndHomesTheCursor) {
  numberEveryRow();
  setTextAttr(0x17);
  TextWin win(2, 2, 4, 3);
  win.write("xy");
  win.clear();
  EXPECT_EQ(picture(1, 1, 5, 4), "row 1\nr   2\nr   3\nrow 4\n");
  // Each cell shows as two hex digits: the cleared cells in columns 2 to 4 take 0x17, and their
  // neighbours keep 07.
  EXPECT_EQ(attributePicture(1, 2, 5, 2), "0717171707\n");
  EXPECT_EQ(win.cursorCol(), 1);
  EXPECT_EQ(win.cursorRow(), 1);
}

TEST_F(TextWinTest, DefaultWindowTakesItsRectangleLater) {
  TextWin win;
  // A default window has zero corners until setRect gives it a rectangle.
  EXPECT_EQ(win.topLeft.col, 0);
  EXPECT_EQ(win.bottomRight.row, 0);
  win.cursor = ScreenPos{2, 1};
  win.setRect(10, 10, 20, 12);
  EXPECT_EQ(win.cursorCol(), 2);  // setRect keeps the cursor
  win.write("Z");
  // Cursor (2,1) in a window whose top-left is (10,10) is screen cell (11,10).
  EXPECT_EQ(cellChar(11, 10), 'Z');
}

TEST_F(TextWinTest, TheScreenWideWindow) {
  EXPECT_EQ(theTextWin.topLeft.col, 1);
  EXPECT_EQ(theTextWin.topLeft.row, 1);
  EXPECT_EQ(theTextWin.bottomRight.col, 80);
  EXPECT_EQ(theTextWin.bottomRight.row, 25);
}

}  // namespace
