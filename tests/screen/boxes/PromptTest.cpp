/*
 * Tests that Prompt writes its entries at the cursor as "<key>text", joined by ", ", with each key
 * in one colour and the brackets, text and separators in another. They also check that drawing
 * puts the console's attribute, window and cursor back, that an empty prompt writes nothing, and
 * that a long line wraps at the window edge.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CellPicture.h"
#include "screen/Prompt.h"

namespace {

// The attributes of a row as letters: K for the key colour, T for the text
// colour, '.' for anything else.
std::string attrPicture(int row, int from, int to, uint8_t keyAttr, uint8_t textAttr) {
  // Letters stay aligned with the columns: one letter a cell from `from` to `to` inclusive, so the
  // picture's length equals that of the expected text.
  std::string picture;
  for (int col = from; col <= to; ++col) {
    const uint8_t attr = cellAttr(col, row);
    picture += attr == keyAttr ? 'K' : attr == textAttr ? 'T' : '.';
  }
  return picture;
}

struct PromptCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> entries;
  const char* text;
  const char* attrs;
};

// Each `attrs` letter belongs to the `text` character above it. Only key letters are K; brackets,
// comma and blank are T. For example, in "<Esc> quit" the picture starts "TKKKT".
const PromptCase kCases[] = {
    {"one entry", {{"A", "dd"}}, "<A>dd", "TKTTT"},
    {"the editor's line",
     {{"A", "dd"}, {"E", "dit"}, {"D", "elete"}},
     "<A>dd, <E>dit, <D>elete",
     "TKTTTTTTKTTTTTTTKTTTTTT"},
    {"longer keys", {{"Esc", " quit"}, {"F1", ""}}, "<Esc> quit, <F1>", "TKKKTTTTTTTTTKKT"},
};

TEST(PromptTest, KeysInTheirColourBetweenBrackets) {
  for (const PromptCase& c : kCases) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    setTextAttr(0x07);
    moveCursor(7, 4);
    Prompt prompt;
    prompt.setColors(15, 14, 1);
    for (const auto& entry : c.entries) prompt.add(entry.first, entry.second);
    prompt.draw();
    // Columns 7 to 6 + length hold exactly `length` cells; "<A>dd" gives 5 and so columns 7 to 11.
    const int length = static_cast<int>(std::string(c.text).size());
    EXPECT_EQ(rowText(4, 7, 6 + length), c.text);
    // An attribute is foreground plus 16 times background: key 14 and text 15, each on background
    // 1.
    EXPECT_EQ(attrPicture(4, 7, 6 + length, 14 + 16, 15 + 16), c.attrs);
    // The cell just past the line keeps the blank and attribute 7 it had before, so draw touches
    // only its own characters.
    EXPECT_EQ(cellChar(7 + length, 4), ' ');  // nothing pads the line
    EXPECT_EQ(cellAttr(7 + length, 4), 7);
  }
}

// The cursor is window-relative: window corner (3,2) plus cursor (5,6) puts the text at absolute
// column 3 + 5 - 1 = 7, row 2 + 6 - 1 = 7, as the row check below expects.
TEST(PromptTest, DrawingPutsBackAttributeWindowAndCursor) {
  resetConsoleForTest();
  setWindow(3, 2, 60, 20);
  setTextAttr(0x4A);
  moveCursor(5, 6);
  ConsoleState before;
  getConsoleState(before);
  Prompt prompt;
  prompt.add("A", "dd");
  prompt.draw();
  ConsoleState after;
  getConsoleState(after);
  // The whole state struct is compared byte for byte, so any field draw leaves changed fails the
  // test.
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(rowText(7, 7, 11), "<A>dd");
  // No setColors call was made, so these attributes are the Prompt's defaults.
  EXPECT_EQ(cellAttr(7, 7), 15);  // the default colours: white and yellow on black
  EXPECT_EQ(cellAttr(8, 7), 14);
}

TEST(PromptTest, NoEntriesWritesNothing) {
  resetConsoleForTest();
  fillPattern();
  setTextAttr(0x4A);
  moveCursor(5, 6);
  const auto before = screenCells();
  Prompt prompt;
  prompt.draw();
  EXPECT_EQ(screenCells(), before);
  ConsoleState state;
  getConsoleState(state);
  EXPECT_EQ(state.attribute, 0x4A);
  EXPECT_EQ(state.cursorCol, 5);
  EXPECT_EQ(state.cursorRow, 6);
}

// From column 75, "<A>dd," fills columns 75 to 80. The blank that follows and "<E>dit" go on at
// column 1 of the next row, with nothing written after them.
TEST(PromptTest, LongLineWrapsAtTheWindowEdge) {
  resetConsoleForTest();
  moveCursor(75, 1);
  Prompt prompt;
  prompt.add("A", "dd");
  prompt.add("E", "dit");
  prompt.draw();
  EXPECT_EQ(rowText(1, 75, 80), "<A>dd,");
  EXPECT_EQ(rowText(2, 1, 8), " <E>dit ");
}

}  // namespace
