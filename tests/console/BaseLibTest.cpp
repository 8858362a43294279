/*
 * Checks BaseLib's two save and restore pairs against the shared console, so each test first calls
 * resetConsoleForTest. restoreConsoleState brings back the window, the text attribute and the
 * cursor position taken by saveConsoleState, but the cursor shape stays as it was last set.
 * restoreScreen brings back every character and attribute taken by saveScreen and leaves the
 * cursor where it was.
 */
#include <gtest/gtest.h>

#include "ScreenPicture.h"
#include "console/BaseLib.h"

namespace {

TEST(BaseLibTest, RestoreBringsBackWindowAttributeAndCursorButNotTheShape) {
  resetConsoleForTest();
  setWindow(10, 5, 30, 12);
  moveCursor(4, 3);
  setTextAttr(0x1E);
  setCursorShape(CursorBlock);
  BaseLib lib;
  lib.saveConsoleState();

  setWindow(1, 1, 80, 25);
  setTextAttr(0x70);
  moveCursor(70, 20);
  setCursorShape(CursorHidden);
  lib.restoreConsoleState();

  ConsoleState s;
  getConsoleState(s);
  EXPECT_EQ(s.windowLeft, 10);
  EXPECT_EQ(s.windowTop, 5);
  EXPECT_EQ(s.windowRight, 30);
  EXPECT_EQ(s.windowBottom, 12);
  EXPECT_EQ(s.attribute, 0x1E);
  EXPECT_EQ(readCursor().col, 4);
  EXPECT_EQ(readCursor().row, 3);
  // The shape is the hidden one set after the save, not the block that was saved.
  EXPECT_EQ(cursorShape(), CursorHidden);
}

TEST(BaseLibTest, SaveAndRestoreTheWholeScreen) {
  resetConsoleForTest();
  setTextAttr(0x4F);
  writeText("before");
  moveCursor(40, 10);
  BaseLib lib;
  lib.saveScreen();

  setTextAttr(0x07);
  clearWindow();
  writeText("after, longer");
  moveCursor(2, 2);
  lib.restoreScreen();

  EXPECT_EQ(picture(1, 1, 14, 1), "before        \n");
  // Columns 1 to 6 get back 4F from the save, and column 7 gets back the 07 of the reset screen,
  // not the 07 written later.
  EXPECT_EQ(attributePicture(1, 1, 7, 1), "4F4F4F4F4F4F07\n");
  EXPECT_EQ(readCursor().col, 2);  // the cursor does not move
  EXPECT_EQ(readCursor().row, 2);
}

}  // namespace
