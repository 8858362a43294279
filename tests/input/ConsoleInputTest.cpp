/*
 * Drives ConsoleInput's field editors with ScriptedKeys feeding the listed keys, and checks the
 * edited value, the key that ended the edit, the cells drawn and where the cursor stops. Each edit
 * starts at column 10, row 5 on a freshly reset console. Insert mode and its block cursor stay in
 * the ConsoleInput object from one edit to the next, and a key registered with addBreakKey ends an
 * edit and is returned as its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "input/ConsoleInput.h"

namespace {

using Keys = std::vector<KeyCode>;

// Every edit starts here, on a blank screen.
constexpr int kCol = 10;
constexpr int kRow = 5;

// Resets the shared console and puts the cursor on the cell where every field starts.
void startAtFieldCell() {
  resetConsoleForTest();
  moveCursor(kCol, kRow);
}

// The field's row from its start, `cells` wide.
std::string fieldCells(int cells) { return picture(kCol, kRow, kCol + cells - 1, kRow); }

struct TextCase {
  const char* name;
  const char* initial;
  int width;
  bool upperCase;
  // Keys registered before the edit; Esc is skipped unless it is registered, and then it ends the
  // edit and keeps the change.
  Keys breakKeys;
  Keys keys;
  const char* value;
  KeyCode ended;
  const char* cells;  // width + 1 cells, the one after the field included
  // Screen column of the cursor: for ABCD with End, Left, Left, x, Home, y, the two Lefts reach C,
  // x overwrites it, Home returns to column 10, and y leaves the cursor at 11.
  int cursorCol;
};

// clang-format off
const TextCase kTextCases[] = {
    {"first key that types replaces", "HELLO", 10, false, {}, {'a', 'b', kKeyEnter}, "ab", 13, "ab         ", 12},
    {"first key Right edits", "HELLO", 10, false, {}, {kKeyRight, 'x', kKeyEnter}, "HxLLO", 13, "HxLLO      ", 12},
    {"End then a character appends", "HEL", 10, false, {}, {kKeyEnd, 'p', kKeyEnter}, "HELp", 13, "HELp       ", 14},
    {"Backspace at 0 changes nothing", "HELLO", 10, false, {}, {kKeyBackspace, kKeyEnter}, "HELLO", 13,
     "HELLO      ", 10},
    {"Delete as first key edits", "HELLO", 10, false, {}, {kKeyDelete, kKeyEnter}, "ELLO", 13, "ELLO       ", 10},
    {"Backspace at the end erases the freed cell", "HELLO", 10, false, {}, {kKeyEnd, kKeyBackspace, kKeyEnter},
     "HELL", 13, "HELL       ", 14},
    {"Delete at the end changes nothing", "HELLO", 10, false, {}, {kKeyEnd, kKeyDelete, kKeyEnter}, "HELLO", 13,
     "HELLO      ", 15},
    {"Enter first keeps the value", "HELLO", 10, false, {}, {kKeyEnter}, "HELLO", 13, "HELLO      ", 10},
    {"width 1: each character replaces the one cell", "A", 1, false, {}, {'b', 'c', 'd', kKeyEnter}, "d", 13,
     "d ", 10},
    {"typing past the width replaces the last cell", "", 3, false, {}, {'a', 'b', 'c', 'd', kKeyEnter}, "abd", 13,
     "abd ", 12},
    {"Right stops on the last character", "AB", 10, false, {}, {kKeyRight, kKeyRight, kKeyRight, 'x', kKeyEnter},
     "Ax", 13, "Ax         ", 12},
    {"End on a full field sits on the last character", "ABC", 3, false, {}, {kKeyEnd, 'x', kKeyEnter}, "ABx", 13,
     "ABx ", 12},
    {"insert into a full field drops its last character", "ABC", 3, false, {}, {kKeyInsert, 'x', kKeyEnter},
     "xAB", 13, "xAB ", 11},
    {"insert in the middle", "ABC", 10, false, {}, {kKeyInsert, kKeyRight, 'x', kKeyEnter}, "AxBC", 13,
     "AxBC       ", 12},
    {"Home, Left and overwrite", "ABCD", 10, false, {}, {kKeyEnd, kKeyLeft, kKeyLeft, 'x', kKeyHome, 'y', kKeyEnter},
     "yBxD", 13, "yBxD       ", 11},
    {"a failed read and characters above 126 are ignored", "AB", 10, false, {}, {kKeyFailed, 0x82, 'x', kKeyEnter},
     "xB", 13, "xB         ", 11},
    {"upper-casing changes only a to z", "", 5, true, {}, {'a', '{', 'z', kKeyEnter}, "A{Z", 13, "A{Z   ", 13},
    {"Esc is ignored before it is registered", "AB", 10, false, {}, {kKeyEsc, 'x', kKeyEnter}, "xB", 13,
     "xB         ", 11},
    {"a registered Esc ends the edit and keeps the change", "AB", 10, false, {kKeyEsc}, {'x', kKeyEsc}, "x", kKeyEsc,
     "x          ", 11},
    {"a break key as the first key", "AB", 10, false, {kKeyF1}, {kKeyF1}, "AB", kKeyF1, "AB         ", 10},
};
// clang-format on

TEST(ConsoleInputTest, EditStringCases) {
  // With a width of 3, typing a to d gives abd: once the field is full, the cursor stays on the
  // last cell and d overwrites c; in insert mode, x into ABC gives xAB.
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.name);
    startAtFieldCell();
    ConsoleInput input;
    input.setUpperCase(c.upperCase);
    // Break keys get a null action, so registration alone decides whether a key ends the edit.
    for (KeyCode key : c.breakKeys) input.addBreakKey(key, nullptr);
    ScriptedKeys keys(c.keys);
    RWCString value(c.initial);
    EXPECT_EQ(input.editString(value, c.width), c.ended);
    EXPECT_EQ(value, c.value);
    // One cell past the width is included, to show the editor never draws beyond its field.
    EXPECT_EQ(fieldCells(c.width + 1), std::string(c.cells) + "\n");
    EXPECT_EQ(readCursor().col, c.cursorCol);
    EXPECT_EQ(readCursor().row, kRow);
    // Every edit leaves the cursor hidden when it returns.
    EXPECT_EQ(cursorShape(), CursorHidden);
    // Zero remaining keys shows the edit used every scripted key and stopped at the last one.
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

struct IntCase {
  const char* name;
  int32_t initial;
  // 12 in width 3: End sits on the last free cell, 3 makes 123 and the cursor stays on the last
  // cell, so 4 replaces 3; insert mode drops the overflow and also gives 124.
  int width;
  Keys keys;
  // The value is an int32_t: eleven nines are clamped to 2147483647, while the cells still show
  // what was typed.
  int32_t value;
  const char* cells;
};

// clang-format off
const IntCase kIntCases[] = {
    {"\"-\" first replaces and starts the number", 5, 5, {'-', '1', '2', kKeyEnter}, -12, "-12   "},
    {"\"-\" after position 0 is ignored", 5, 5, {'1', '-', '2', kKeyEnter}, 12, "12    "},
    {"a letter is ignored and does not replace", 42, 5, {'a', '7', kKeyEnter}, 72, "72    "},
    {"Enter first keeps a negative value", -7, 5, {kKeyEnter}, -7, "-7    "},
    {"width 3 holding 12: End, then digits", 12, 3, {kKeyEnd, '3', '4', kKeyEnter}, 124, "124 "},
    {"the same in insert mode", 12, 3, {kKeyInsert, kKeyEnd, '3', '4', kKeyEnter}, 124, "124 "},
    {"an emptied field gives 0", 42, 5, {kKeyDelete, kKeyDelete, kKeyEnter}, 0, "      "},
    {"an overlong number stops at the largest", 0, 12, {'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', kKeyEnter},
     2147483647, "99999999999  "},
};
// clang-format on

TEST(ConsoleInputTest, EditIntCases) {
  for (const IntCase& c : kIntCases) {
    SCOPED_TRACE(c.name);
    startAtFieldCell();
    ConsoleInput input;
    ScriptedKeys keys(c.keys);
    int32_t value = c.initial;
    EXPECT_EQ(input.editInt(value, c.width), kKeyEnter);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(fieldCells(c.width + 1), std::string(c.cells) + "\n");
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

struct RealCase {
  const char* name;
  double initial;
  int width;
  // With decimals above 0, the point stays put and that many digits follow it; with 0, the point
  // is typed like any other character, as 2.5 with End and 7 becomes 2.57.
  int decimals;
  Keys keys;
  // Trace for 12.34, '.', Backspace, Backspace: the dot jumps behind the point, the first
  // Backspace only steps over the point, and the second erases the 2, giving 1.34.
  double value;
  const char* cells;
};

// clang-format off
const RealCase kRealCases[] = {
    {"Enter keeps the value, shown with its decimals", 12.5, 8, 2, {kKeyEnter}, 12.5, "12.50    "},
    {"a digit first starts from \".00\"", 12.5, 8, 2, {'3', kKeyEnter}, 3.0, "3.00     "},
    {"\".\" jumps behind the point", 12.5, 8, 2, {'3', '.', '2', '5', kKeyEnter}, 3.25, "3.25     "},
    {"no more decimals than given", 12.5, 8, 2, {'1', '.', '2', '3', '4', kKeyEnter}, 1.23, "1.23     "},
    {"digits before the point are limited", 0, 8, 2, {'1', '2', '3', '4', '5', '6', kKeyEnter}, 12345, "12345.00 "},
    {"Backspace behind the point keeps the decimals", 12.34, 8, 2, {kKeyEnd, kKeyBackspace, kKeyEnter}, 12.3,
     "12.30    "},
    {"Backspace over the point only moves", 12.34, 8, 2, {'.', kKeyBackspace, kKeyBackspace, kKeyEnter}, 1.34,
     "1.34     "},
    {"Delete leaves the point", 12.34, 8, 2, {kKeyRight, kKeyRight, kKeyDelete, kKeyEnter}, 12.34, "12.34    "},
    {"Delete behind the point keeps the decimals", 12.34, 8, 2, {'.', kKeyDelete, kKeyEnter}, 12.4, "12.40    "},
    {"\"-\" first makes a negative number", 12.5, 8, 2, {'-', '4', kKeyEnter}, -4, "-4.00    "},
    {"without decimals digits are typed", 2.5, 6, 0, {kKeyEnd, '7', kKeyEnter}, 2.57, "2.57   "},
    {"without decimals \".\" moves behind the point", 2.5, 6, 0, {'.', '9', kKeyEnter}, 2.9, "2.9    "},
    {"without decimals \".\" types the point", 2.5, 6, 0, {'7', '.', '5', kKeyEnter}, 7.5, "7.5    "},
};
// clang-format on

TEST(ConsoleInputTest, EditRealCases) {
  for (const RealCase& c : kRealCases) {
    SCOPED_TRACE(c.name);
    startAtFieldCell();
    ConsoleInput input;
    ScriptedKeys keys(c.keys);
    double value = c.initial;
    EXPECT_EQ(input.editReal(value, c.width, c.decimals), kKeyEnter);
    // Compared within a few units in the last place, since the value comes from parsing the
    // field's text.
    EXPECT_DOUBLE_EQ(value, c.value);
    EXPECT_EQ(fieldCells(c.width + 1), std::string(c.cells) + "\n");
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

// Only Y, y, N and n change the value, shown in upper case; other letters are ignored, insert mode
// makes no difference, and the cursor returns to the field's first cell.
TEST(ConsoleInputTest, EditLogicalTakesOnlyYesAndNo) {
  struct Case {
    int32_t initial;
    Keys keys;
    int32_t value;
    const char* cells;
  };
  const Case cases[] = {
      {0, {'y', kKeyEnter}, 1, "Y "},
      {1, {'x', 'Y', 'n', kKeyEnter}, 0, "N "},
      {1, {kKeyInsert, 'n', 'y', kKeyEnter}, 1, "Y "},
      {1, {kKeyEnter}, 1, "Y "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    startAtFieldCell();
    ConsoleInput input;
    ScriptedKeys keys(c.keys);
    int32_t value = c.initial;
    EXPECT_EQ(input.editLogical(value), kKeyEnter);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(fieldCells(2), std::string(c.cells) + "\n");
    EXPECT_EQ(readCursor().col, kCol);
  }
}

// Keys outside the given set, a failed read among them, are swallowed until one in the set
// arrives; a null set takes the next key of any kind.
TEST(ConsoleInputTest, GetKeyWithASetSwallowsOtherKeys) {
  ConsoleInput input;
  input.setUpperCase(true);  // does not apply to getKey
  ScriptedKeys keys({'a', kKeyUp, kKeyFailed, 'y', 'N', kKeyDown});
  EXPECT_EQ(input.getKey("YyNn"), 'y');
  EXPECT_EQ(input.getKey("\xffN"), 'N');  // -1 is no character, not even 255
  EXPECT_EQ(input.getKey(nullptr), kKeyDown);
}

// Global counters bumped by the two actions; nothing resets them, so the expected counts hold for
// one run of this test in a process.
int actionRuns[2];
void firstAction() { ++actionRuns[0]; }
void secondAction() { ++actionRuns[1]; }

TEST(ConsoleInputTest, BreakKeyRegisteredTwiceStaysAfterOneRemoval) {
  ConsoleInput input;
  input.addBreakKey(kKeyEsc, firstAction);
  input.addBreakKey(kKeyEsc, secondAction);
  input.removeBreakKey(kKeyF1);   // not registered: nothing happens
  input.removeBreakKey(kKeyEsc);  // the later registration goes
  // isBreakKey gives 1 while one registration remains and 0 once both are gone.
  EXPECT_EQ(input.isBreakKey(kKeyEsc), 1);
  EXPECT_EQ(actionRuns[0], 1);
  EXPECT_EQ(actionRuns[1], 0);
  input.removeBreakKey(kKeyEsc);
  EXPECT_EQ(input.isBreakKey(kKeyEsc), 0);
  EXPECT_EQ(actionRuns[0], 1);
}

// Notes the cursor shape each time a key is read.
class ShapeProbe : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;
  // Records cursorShape() before handing on each wait, so shapes[i] is the shape shown while the
  // i-th key was awaited.
  KeyWait waitKey(int timeoutMs, KeyCode& key) override {
    shapes.push_back(cursorShape());
    return ScriptedKeys::waitKey(timeoutMs, key);
  }
  std::vector<CursorShape> shapes;
};

TEST(ConsoleInputTest, InsertModeAndItsCursorCarryOverToTheNextEdit) {
  startAtFieldCell();
  ConsoleInput input;
  RWCString first("AB");
  {
    ShapeProbe keys({kKeyInsert, kKeyEnter});
    input.editString(first, 10);
    // Underline while waiting for Insert, then block while waiting for Enter, because Insert
    // switched insert mode on.
    EXPECT_EQ(keys.shapes, (std::vector<CursorShape>{CursorUnderline, CursorBlock}));
  }
  moveCursor(kCol, kRow + 1);
  RWCString second("AB");
  // Insert mode is still on from the first edit: Right, a first key that moves rather than
  // replaces, then x inserts between A and B, and the block cursor shows from the first key.
  ShapeProbe keys({kKeyRight, 'x', kKeyEnter});
  input.editString(second, 10);
  EXPECT_EQ(second, "AxB");
  EXPECT_EQ(keys.shapes.front(), CursorBlock);
  EXPECT_TRUE(input.isInsertMode());
}

}  // namespace
