/*
 * Tests TextWin::askKey and pressAnyKey, using ScriptedKeys to feed a fixed list of keys to
 * waitKey. WatchedKeys records the cursor shape and the absolute cursor cell at every wait, so a
 * test can check how and where the cursor showed while a key was awaited, and that the console's
 * own state is put back afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "screen/TextWin.h"

namespace {

// Scripted keys that also note how the cursor looked while each key was awaited.
class WatchedKeys : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;
  KeyWait waitKey(int timeoutMs, KeyCode& key) override {
    shapes.push_back(cursorShape());
    ConsoleState s;
    getConsoleState(s);
    // The absolute cell is the console window origin plus the 1-based cursor position minus one;
    // with the window at (1,1) and the cursor at (15,5) it is (15,5).
    cursorCells.push_back(ScreenPos{static_cast<int16_t>(s.windowLeft + s.cursorCol - 1),
                                    static_cast<int16_t>(s.windowTop + s.cursorRow - 1)});
    return ScriptedKeys::waitKey(timeoutMs, key);
  }
  std::vector<CursorShape> shapes;
  std::vector<ScreenPos> cursorCells;  // absolute
};

class TextWinKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { resetConsoleForTest(); }
};

TEST_F(TextWinKeysTest, AskKeyTakesOnlyAllowedKeysAndEchoesInPlace) {
  setWindow(1, 1, 80, 25);
  moveCursor(70, 20);
  setTextAttr(0x4F);
  setCursorShape(CursorBlock);
  TextWin win(10, 5, 30, 8);
  win.write("Add? ");
  setTextAttr(0x1E);
  ConsoleState before;
  getConsoleState(before);

  // 'x' is not in the set, kKeyUp is an extended key, and 'Y' + 256 carries 'Y' only in its low
  // byte, so all three are passed over. 'y' is taken and 'n' is never read.
  WatchedKeys keys({'x', kKeyUp, 'Y' + 256, 'y', 'n'});
  EXPECT_EQ(win.askKey("YyNn"), 'y');
  EXPECT_EQ(keys.remaining(), 1u);
  // The echo lands at window column 6, which is screen column 10 + 6 - 1 = 15, in the attribute
  // current when askKey was called.
  EXPECT_EQ(picture(10, 5, 16, 5), "Add? y \n");
  EXPECT_EQ(cellAttr(15, 5), 0x1E);
  for (size_t i = 0; i < keys.shapes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(keys.shapes[i], CursorUnderline);
    EXPECT_EQ(keys.cursorCells[i].col, 15);
    EXPECT_EQ(keys.cursorCells[i].row, 5);
  }
  // When askKey returns, the cursor is hidden and the console cursor, window and attribute are as
  // they were before the call.
  EXPECT_EQ(cursorShape(), CursorHidden);
  ConsoleState after;
  getConsoleState(after);
  EXPECT_EQ(after.cursorCol, before.cursorCol);
  EXPECT_EQ(after.cursorRow, before.cursorRow);
  EXPECT_EQ(after.windowLeft, before.windowLeft);
  EXPECT_EQ(after.attribute, before.attribute);

  EXPECT_EQ(win.cursorCol(), 6);  // the echo is not passed
  win.write("Yes");
  EXPECT_EQ(picture(10, 5, 18, 5), "Add? Yes \n");
}

TEST_F(TextWinKeysTest, AskKeyWithoutASetTakesAnyKey) {
  TextWin win(1, 1, 80, 25);
  ScriptedKeys keys({kKeyF1});
  EXPECT_EQ(win.askKey(nullptr), kKeyF1);
  EXPECT_EQ(cellChar(1, 1), 0);  // the low byte of an extended key
}

TEST_F(TextWinKeysTest, PressAnyKeyOnAWindow) {
  TextWin win(1, 1, 80, 25);
  win.write("Attempt to access invalid database.");
  ScriptedKeys keys({'q'});
  // The prompt goes on the window's next row, and the window cursor ends just after its 16
  // characters.
  EXPECT_EQ(pressAnyKey(&win), 'q');
  EXPECT_EQ(picture(1, 1, 17, 2), "Attempt to access\nPress any key... \n");
  EXPECT_EQ(win.cursorCol(), 17);
  EXPECT_EQ(win.cursorRow(), 2);
}

TEST_F(TextWinKeysTest, PressAnyKeyWithoutAWindowKeepsTheColumn) {
  moveCursor(5, 3);
  ScriptedKeys keys({kKeyEnter});
  EXPECT_EQ(pressAnyKey(nullptr), kKeyEnter);
  // Without a window, row 3 is left blank and the prompt starts on row 4 at column 5, the column
  // the cursor was in.
  EXPECT_EQ(picture(1, 3, 21, 4), std::string(21, ' ') + "\n    Press any key... \n");
}

}  // namespace
