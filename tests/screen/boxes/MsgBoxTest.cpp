/*
 * Tests that MsgBox draws a framed box whose inner TextWin lies one cell inside the frame, and
 * that writing, clearing and askKey go through that interior in attribute 0x1E. They also check
 * that hideBox gives back the covered screen and that the console state is unchanged after
 * drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CellPicture.h"
#include "ScriptedKeys.h"
#include "screen/MsgBox.h"

namespace {

ConsoleState consoleState() {
  ConsoleState state;
  getConsoleState(state);
  return state;
}

TEST(MsgBoxTest, WritesThroughItsInteriorInTheBoxColours) {
  resetConsoleForTest();
  fillPattern();
  setTextAttr(0x07);
  moveCursor(2, 3);
  const ConsoleState before = consoleState();
  MsgBox box(15, 6, 65, 16);
  box.setTitle("Multi-Disk Changer Configuration");
  // The interior is the box rectangle (15,6) to (65,16) shrunk by one cell on every side.
  EXPECT_EQ(box.inner.topLeft.col, 16);
  EXPECT_EQ(box.inner.topLeft.row, 7);
  EXPECT_EQ(box.inner.bottomRight.col, 64);
  EXPECT_EQ(box.inner.bottomRight.row, 15);
  box.display();
  box.newline().write(" First line").newline().write(" Second");
  // The title and its two framing bytes take columns 22 to 57 of the top frame row.
  EXPECT_EQ(rowText(6, 22, 57), "\xB5 Multi-Disk Changer Configuration \xC6");
  EXPECT_EQ(rowText(7, 16, 64), std::string(49, ' '));
  // Column 15 is the frame. The leading newline put the text on the interior's second row, screen
  // row 8.
  EXPECT_EQ(rowText(8, 15, 28), "\xBA First line  ");
  EXPECT_EQ(rowText(9, 16, 23), " Second ");
  for (int col = 16; col <= 64; ++col) ASSERT_EQ(cellAttr(col, 8), 0x1E) << col;
  const ConsoleState after = consoleState();
  // Drawing and writing through the box leaves every byte of the console state as it was.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST(MsgBoxTest, ClearBlanksTheInteriorAndRestartsAtTheTop) {
  resetConsoleForTest();
  MsgBox box(15, 6, 65, 16);
  box.display();
  box.newline().write(" Some text");
  box.clear();
  EXPECT_EQ(rowText(8, 16, 64), std::string(49, ' '));
  box.write("X");
  // After clear, writing starts again at the interior's top-left cell (16,7).
  EXPECT_EQ(cellChar(16, 7), 'X');
  EXPECT_EQ(cellAttr(16, 7), 0x1E);
}

TEST(MsgBoxTest, HideBoxAfterWritingGivesBackTheScreen) {
  resetConsoleForTest();
  fillPattern();
  const auto before = screenCells();
  MsgBox box(15, 6, 65, 16);
  box.display();
  box.newline().write(" Text");
  box.hideBox();
  EXPECT_EQ(screenCells(), before);
}

TEST(MsgBoxTest, AskKeyTakesOnlyAllowedKeysAndEchoesInTheBoxColours) {
  resetConsoleForTest();
  setTextAttr(0x07);
  MsgBox box(15, 6, 65, 16);
  box.display();
  box.newline().write(" Go on (Y/N)? ");
  // 'x', kKeyDown and 'Q' are passed over, 'y' is taken and 'n' is never read.
  ScriptedKeys keys({'x', kKeyDown, 'Q', 'y', 'n'});
  EXPECT_EQ(box.askKey("YyNn"), 'y');
  EXPECT_EQ(keys.remaining(), 1u);
  EXPECT_EQ(rowText(8, 16, 32), " Go on (Y/N)? y  ");
  EXPECT_EQ(cellAttr(30, 8), 0x1E);
  // The echo is drawn in the box colours, but the console attribute stays at 0x07.
  EXPECT_EQ(consoleState().attribute, 0x07);
  box.write("!");  // the text cursor stays on the echoed character
  EXPECT_EQ(rowText(8, 30, 31), "! ");
}

}  // namespace
