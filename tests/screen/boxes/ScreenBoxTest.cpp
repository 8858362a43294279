/*
 * Checks ScreenBox geometry cell by cell over the whole screen. The frame is drawn in the frame
 * attribute. The shadow keeps each character but sets attribute 8, and narrows or drops out where
 * the screen edge leaves no room. The title is centred in the top border or left out. Colours go
 * into the frame attribute, the default rectangle and image size are checked, and a rectangle off
 * the screen or with reversed corners draws nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "CellPicture.h"
#include "screen/ScreenBox.h"

namespace {

struct Rect {
  int left, top, right, bottom;
};

// What a drawn box must leave in one cell: its frame, a shadow (character
// kept, attribute 8) or the untouched pattern.
enum class Cell { Frame, Shadow, Untouched };

// The shadow starts one row below the top and one column right of the left edge. It runs
// `shadowCols` wide beside the right edge and one row high under the bottom edge, sharing the
// corner cell at (right + shadowCols, bottom + 1).
Cell expectedCell(const Rect& r, int shadowCols, bool shadowRow, int col, int row) {
  if (col >= r.left && col <= r.right && row >= r.top && row <= r.bottom) return Cell::Frame;
  const bool beside = col > r.right && col <= r.right + shadowCols && row > r.top && row <= r.bottom;
  const bool below = shadowRow && row == r.bottom + 1 && col > r.left && col <= r.right + shadowCols;
  return (beside || below) ? Cell::Shadow : Cell::Untouched;
}

// The four corners, horizontal edges and vertical edges each have their own character; cells
// inside the frame are blank.
uint8_t frameCharAt(const Rect& r, int col, int row) {
  const bool top = row == r.top, bottom = row == r.bottom;
  const bool left = col == r.left, right = col == r.right;
  if (top) return left ? 201 : right ? 187 : 205;
  if (bottom) return left ? 200 : right ? 188 : 205;
  return (left || right) ? 186 : ' ';
}

struct ShadowCase {
  const char* name;
  Rect rect;
  int shadowCols;
  bool shadowRow;
};

// The shadow narrows to fit: a right edge at 78, 79 or 80 leaves 2, 1 or 0 columns. A box whose
// bottom is row 24 or 25 gets no shadow row, while one ending at row 23 still does.
const ShadowCase kShadowCases[] = {
    {"right edge 78", {10, 5, 78, 10}, 2, true},  {"right edge 79", {10, 5, 79, 10}, 1, true},
    {"right edge 80", {10, 5, 80, 10}, 0, true},  {"bottom row 22", {10, 5, 40, 22}, 2, true},
    {"bottom row 23", {10, 5, 40, 23}, 2, true},  {"bottom row 24", {10, 5, 40, 24}, 2, false},
    {"bottom row 25", {10, 5, 40, 25}, 2, false}, {"bottom right corner", {60, 20, 80, 25}, 0, false},
    {"top left corner", {1, 1, 3, 3}, 2, true},
};

TEST(ScreenBoxTest, FrameAndShadowCoverExactlyTheirCells) {
  for (const ShadowCase& c : kShadowCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    fillPattern();
    ScreenBox box(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    EXPECT_EQ(box.shadowWidth, c.shadowCols);
    EXPECT_EQ(box.shadowBelow, c.shadowRow ? 1 : 0);
    box.draw();
    // ASSERT inside the loops ends the whole test at the first wrong cell, so a failing case hides
    // any later cases.
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int col = 1; col <= kScreenColumns; ++col) {
        SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
        switch (expectedCell(c.rect, c.shadowCols, c.shadowRow, col, row)) {
          case Cell::Frame:
            ASSERT_EQ(cellChar(col, row), frameCharAt(c.rect, col, row));
            ASSERT_EQ(cellAttr(col, row), 30);  // yellow on blue
            break;
          case Cell::Shadow:
            ASSERT_EQ(cellChar(col, row), patternChar(col, row));
            ASSERT_EQ(cellAttr(col, row), 8);
            break;
          case Cell::Untouched:
            ASSERT_EQ(cellChar(col, row), patternChar(col, row));
            ASSERT_EQ(cellAttr(col, row), patternAttr(col, row));
            break;
        }
      }
    }
  }
}

// The box's top border has 65 - 15 - 1 = 49 cells between its corners. The decorated title is 32 +
// 4 = 36 characters, so titlePos = (49 - 36) / 2 = 6. It therefore starts at column 15 + 1 + 6 =
// 22 and ends at 22 + 36 - 1 = 57.
TEST(ScreenBoxTest, DialogTitleSitsAtOffsetSixOnColumns22To57) {
  resetConsoleForTest();
  ScreenBox box(15, 6, 65, 16);
  box.setTitle("Multi-Disk Changer Configuration");
  EXPECT_EQ(box.title.length(), 36u);
  EXPECT_EQ(box.titlePos, 6);
  box.draw();
  EXPECT_EQ(rowText(6, 22, 57), "\xB5 Multi-Disk Changer Configuration \xC6");
  // The corner at column 15 is followed by the six fill characters of titlePos.
  EXPECT_EQ(rowText(6, 15, 21), "\xC9" + std::string(6, '\xCD'));
  EXPECT_EQ(rowText(6, 58, 65), std::string(7, '\xCD') + "\xBB");
}

struct TitleCase {
  const char* name;
  int right;         // box (10,5)-(right,9)
  const char* text;  // decorated: four characters more
  const char* topBorder;
};

// Between the corners of a box (10,5)-(right,9) lie right - 10 - 1 cells.
const TitleCase kTitleCases[] = {
    {"fits with room", 25, "Ab", "\xC9\xCD\xCD\xCD\xCD\xB5 Ab \xC6\xCD\xCD\xCD\xCD\xBB"},
    {"fills the border exactly", 18, "Abc", "\xC9\xB5 Abc \xC6\xBB"},
    {"one character too long", 17, "Abc", "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {"far too long", 14, "A long title", "\xC9\xCD\xCD\xCD\xBB"},
};

TEST(ScreenBoxTest, TitleIsCentredOrLeftOutWhenItDoesNotFit) {
  for (const TitleCase& c : kTitleCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    ScreenBox box(10, 5, c.right, 9);
    box.setTitle(c.text);
    box.draw();
    EXPECT_EQ(rowText(5, 10, c.right), c.topBorder);
  }
}

// With 3 cells and a 7-character title, titlePos is negative and no title is drawn. Widening the
// box to 19 cells gives (19 - 7) / 2 = 6, so the title starts at column 10 + 1 + 6 = 17.
TEST(ScreenBoxTest, SetRectRecentresTheTitle) {
  ScreenBox box(10, 5, 14, 9);
  box.setTitle("Abc");
  EXPECT_LT(box.titlePos, 0);
  box.setRect(10, 5, 30, 9);
  EXPECT_EQ(box.titlePos, 9 - 3);
  resetConsoleForTest();
  box.draw();
  EXPECT_EQ(rowText(5, 17, 23), "\xB5 Abc \xC6");
}

// Cell (35,12) lies inside the frame, so the box's interior takes the frame attribute too.
TEST(ScreenBoxTest, ColoursSetFrameAttributeAndDrawingLeavesConsoleStateAlone) {
  resetConsoleForTest();
  setTextAttr(0x4E);
  moveCursor(3, 4);
  ScreenBox box(30, 10, 40, 14);
  box.setColors(15, 4);
  EXPECT_EQ(box.frameAttr, 15 + 16 * 4);
  box.draw();
  EXPECT_EQ(cellAttr(35, 12), 15 + 16 * 4);
  ConsoleState state;
  getConsoleState(state);
  EXPECT_EQ(state.attribute, 0x4E);
  EXPECT_EQ(state.cursorCol, 3);
  EXPECT_EQ(state.cursorRow, 4);
}

TEST(ScreenBoxTest, DefaultBoxCoversColumns20To60Rows8To13) {
  ScreenBox box;
  EXPECT_EQ(box.topLeft.col, 20);
  EXPECT_EQ(box.topLeft.row, 8);
  EXPECT_EQ(box.bottomRight.col, 60);
  EXPECT_EQ(box.bottomRight.row, 13);
  // 41 columns plus two of shadow, by six rows plus one of shadow, times two per cell.
  EXPECT_EQ(box.imageSize, (41 + 2) * (6 + 1) * 2);
}

const Rect kOffScreen[] = {
    {70, 5, 85, 10},   // past the right edge
    {10, 20, 30, 27},  // past the bottom
    {0, 5, 10, 9},     // left of column 1
    {40, 5, 30, 9},    // corners in the wrong order
    {10, 9, 30, 5},
};

// A title is set as well, so neither the border nor the title may reach the screen.
TEST(ScreenBoxTest, BoxOffTheScreenDrawsNothing) {
  for (const Rect& r : kOffScreen) {
    SCOPED_TRACE(std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
                 std::to_string(r.bottom));
    resetConsoleForTest();
    fillPattern();
    const auto before = screenCells();
    ScreenBox box(r.left, r.top, r.right, r.bottom);
    box.setTitle("T");
    box.draw();
    EXPECT_EQ(screenCells(), before);
  }
}

}  // namespace
