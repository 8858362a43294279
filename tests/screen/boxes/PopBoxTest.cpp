/*
 * Tests that PopBox::showBox saves the screen cells it covers and hideBox writes exactly those
 * back. The cases include boxes at the screen edges, a box moved while shown, and a box with
 * nothing saved.
 */
#include <gtest/gtest.h>

#include <string>

#include "CellPicture.h"
#include "screen/PopBox.h"

namespace {

struct Rect {
  int left, top, right, bottom;
};

// The last three rectangles reach column 79 or 80 and row 24 or 25, and the last one is the whole
// screen.
const Rect kRects[] = {
    {10, 5, 40, 12}, {50, 5, 78, 23}, {50, 5, 79, 24}, {50, 5, 80, 25}, {1, 1, 80, 25},
};

TEST(PopBoxTest, HideBoxGivesBackExactlyWhatShowBoxCovered) {
  for (const Rect& r : kRects) {
    SCOPED_TRACE(std::to_string(r.right) + "," + std::to_string(r.bottom));
    resetConsoleForTest();
    fillPattern();
    const auto before = screenCells();
    PopBox box(r.left, r.top, r.right, r.bottom);
    box.setTitle("Title");
    box.showBox();
    ASSERT_NE(screenCells(), before);
    // The saved cells must match imageSize, the box area in bytes.
    EXPECT_EQ(box.savedCells.size(), static_cast<size_t>(box.imageSize));
    box.hideBox();
    EXPECT_EQ(screenCells(), before);
  }
}

TEST(PopBoxTest, ShowingAgainKeepsTheLatestScreen) {
  resetConsoleForTest();
  PopBox box(10, 5, 40, 12);
  box.showBox();
  box.hideBox();
  fillPattern();
  const auto before = screenCells();
  // The second showBox saves the screen as it is now, not the cells from the first showing.
  box.showBox();
  box.hideBox();
  EXPECT_EQ(screenCells(), before);
}

TEST(PopBoxTest, HideBoxPutsCellsBackWhereTheyWereReadAfterTheBoxMoved) {
  resetConsoleForTest();
  fillPattern();
  const auto before = screenCells();
  PopBox box(10, 5, 40, 12);
  box.showBox();
  // Moving the box while it is shown must not change where hideBox writes the saved cells back.
  box.setRect(20, 8, 70, 20);
  box.hideBox();
  EXPECT_EQ(screenCells(), before);
}

TEST(PopBoxTest, HideBoxWithNothingKeptChangesNothing) {
  resetConsoleForTest();
  fillPattern();
  const auto before = screenCells();
  PopBox never(10, 5, 40, 12);
  never.hideBox();
  // This box runs past column 80; the test expects showing and hiding it to leave every cell as it
  // was.
  PopBox offScreen(70, 5, 90, 12);
  offScreen.showBox();
  offScreen.hideBox();
  EXPECT_EQ(screenCells(), before);
}

}  // namespace
