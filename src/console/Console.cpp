// The console layer over the 80 x 25 cell model. All state lives in one
// constant-initialised record, so it is ready before any program-wide object
// is constructed and stays valid until the process ends.

#include "console/Console.h"

#include <array>
#include <cstring>

#include "console/ConsoleSink.h"

namespace {

constexpr uint8_t kBlank = ' ';
constexpr uint8_t kStartAttribute = 7;
// The text mode of an 80 x 25 colour screen, reported in ConsoleState.
constexpr uint8_t kTextDisplayMode = 3;

// Each cell is two bytes, the character and then its attribute, so the loop steps by 2: byte 0
// gets a blank, byte 1 gets attribute 7, and so on.
constexpr std::array<uint8_t, kScreenBufferBytes> blankScreen() {
  std::array<uint8_t, kScreenBufferBytes> cells{};
  for (int i = 0; i < kScreenBufferBytes; i += 2) {
    cells[i] = kBlank;
    cells[i + 1] = kStartAttribute;
  }
  return cells;
}

// The window and cursor are kept in absolute, 1-based screen coordinates; the functions below
// convert to and from window-relative ones.
struct ConsoleModel {
  std::array<uint8_t, kScreenBufferBytes> cells = blankScreen();
  int left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // window, absolute
  int col = 1, row = 1;                                                 // cursor, absolute
  uint8_t attribute = kStartAttribute;
  uint8_t normalAttribute = kStartAttribute;
  CursorShape shape = CursorUnderline;
  // Set by every change and cleared only by flushConsole, so a flush with nothing new skips the
  // sink.
  bool changed = true;  // something the sink has not seen yet
  ConsoleSink* sink = nullptr;
};

ConsoleModel model;

// Row-major offset with no range check, so col and row must lie on the screen: column 3 of row 2
// is ((2-1)*80 + (3-1))*2 = 164.
uint8_t* cellAt(int col, int row) { return &model.cells[((row - 1) * kScreenColumns + (col - 1)) * 2]; }

// Accepts only a non-empty, non-inverted rectangle inside the screen; a caller that gets false
// does nothing at all.
bool validRect(int left, int top, int right, int bottom) {
  return left >= 1 && left <= right && right <= kScreenColumns && top >= 1 && top <= bottom &&
         bottom <= kScreenRows;
}

void fillRow(int row, int left, int right, uint8_t attribute) {
  for (int col = left; col <= right; ++col) {
    uint8_t* cell = cellAt(col, row);
    cell[0] = kBlank;
    cell[1] = attribute;
  }
}

// The window's rows move up by one; the new bottom row is blank.
void scrollWindowUp() {
  // Every row of the window has this many bytes; the rows move up with memmove because source and
  // destination overlap.
  const size_t rowBytes = static_cast<size_t>(model.right - model.left + 1) * 2;
  if (model.left == 1 && model.right == kScreenColumns) {
    // Rows as wide as the screen lie end to end: one move for all of them.
    std::memmove(cellAt(1, model.top), cellAt(1, model.top + 1),
                 rowBytes * static_cast<size_t>(model.bottom - model.top));
  } else {
    for (int row = model.top; row < model.bottom; ++row) {
      std::memmove(cellAt(model.left, row), cellAt(model.left, row + 1), rowBytes);
    }
  }
  fillRow(model.bottom, model.left, model.right, model.attribute);
}

// Bell, backspace and carriage return change no cell and return at once; backspace stops at the
// window's left edge. A line feed only moves down, keeping the column, and falls through to the
// scroll check. A character printed at the right edge wraps to the window's left column on the
// next row, and a row past the bottom scrolls the window and stays on its bottom row.
void putOne(uint8_t c) {
  switch (c) {
    case 7:
      if (model.sink) model.sink->bell();
      return;
    case 8:
      if (model.col > model.left) --model.col;
      return;
    case 10:
      ++model.row;
      break;
    case 13:
      model.col = model.left;
      return;
    default: {
      uint8_t* cell = cellAt(model.col, model.row);
      cell[0] = c;
      cell[1] = model.attribute;
      ++model.col;
    }
  }
  if (model.col > model.right) {
    model.col = model.left;
    ++model.row;
  }
  if (model.row > model.bottom) {
    scrollWindowUp();
    model.row = model.bottom;
  }
}

}  // namespace

void setConsoleSink(ConsoleSink* sink) {
  model.sink = sink;
  if (sink) sink->invalidate();
  model.changed = true;
}

ConsoleSink* consoleSink() { return model.sink; }

void setTextColor(int colour) {
  // The background bits (0x70) are kept and the colour supplies the rest, its high bit included:
  // attribute 0x17 with colour 14 gives 0x10 | 0x0E = 0x1E.
  model.attribute = static_cast<uint8_t>((model.attribute & 0x70) | (colour & 0x8F));
}

void setTextBackground(int colour) {
  // The colour moves into bits 4 to 6 and its own high bit is lost: colour 9 gives 144 & 0x70 =
  // 0x10, so attribute 0x07 becomes 0x17.
  model.attribute = static_cast<uint8_t>((model.attribute & 0x8F) | ((colour * 16) & 0x70));
}

void setTextAttr(uint8_t attribute) { model.attribute = attribute; }

void getConsoleState(ConsoleState& state) {
  state.windowLeft = static_cast<uint8_t>(model.left);
  state.windowTop = static_cast<uint8_t>(model.top);
  state.windowRight = static_cast<uint8_t>(model.right);
  state.windowBottom = static_cast<uint8_t>(model.bottom);
  state.attribute = model.attribute;
  state.normalAttribute = model.normalAttribute;
  state.displayMode = kTextDisplayMode;
  state.screenRows = kScreenRows;
  state.screenColumns = kScreenColumns;
  // Reported relative to the window: cursor column 12 in a window starting at column 10 is column
  // 3.
  state.cursorCol = static_cast<uint8_t>(model.col - model.left + 1);
  state.cursorRow = static_cast<uint8_t>(model.row - model.top + 1);
}

// A rectangle that fails validRect is ignored; an accepted one also homes the cursor to its
// top-left corner.
void setWindow(int left, int top, int right, int bottom) {
  if (!validRect(left, top, right, bottom)) return;
  model.left = left;
  model.top = top;
  model.right = right;
  model.bottom = bottom;
  model.col = left;
  model.row = top;
  model.changed = true;
}

void moveCursor(int col, int row) {
  const int absCol = model.left + col - 1;
  const int absRow = model.top + row - 1;
  // A position outside the window is ignored and the cursor stays where it was.
  if (absCol < model.left || absCol > model.right || absRow < model.top || absRow > model.bottom) return;
  model.col = absCol;
  model.row = absRow;
  model.changed = true;
}

ScreenPos readCursor() {
  ScreenPos pos;
  pos.col = static_cast<int16_t>(model.col - model.left + 1);
  pos.row = static_cast<int16_t>(model.row - model.top + 1);
  return pos;
}

void writeText(const char* text) {
  if (!text || !*text) return;
  // The sink receives the raw string once, control characters included, while the cells take it
  // character by character.
  if (model.sink) model.sink->text(text, std::strlen(text));
  for (const char* p = text; *p; ++p) {
    const auto c = static_cast<uint8_t>(*p);
    // No control character (all are below a blank) and short of the right
    // edge: the character is drawn and the cursor moves on, nothing else.
    // A progress line is mostly such characters.
    if (c >= kBlank && model.col < model.right) {
      uint8_t* cell = cellAt(model.col, model.row);
      cell[0] = c;
      cell[1] = model.attribute;
      ++model.col;
      continue;
    }
    // Control characters and a character that lands on the last column take this path, which
    // writes it and then wraps or scrolls.
    putOne(c);
  }
  model.changed = true;
}

void writeChar(char c) {
  if (model.sink) model.sink->text(&c, 1);
  putOne(static_cast<uint8_t>(c));
  model.changed = true;
}

void clearWindow() {
  for (int row = model.top; row <= model.bottom; ++row)
    fillRow(row, model.left, model.right, model.attribute);
  model.col = model.left;
  model.row = model.top;
  model.changed = true;
}

void setCursorShape(CursorShape shape) {
  model.shape = shape;
  model.changed = true;
}

CursorShape cursorShape() { return model.shape; }

// Rows are packed one after another in `buffer`, which must hold (right-left+1)*(bottom-top+1)*2
// bytes; an invalid rectangle leaves it untouched.
void readCells(int left, int top, int right, int bottom, uint8_t* buffer) {
  if (!validRect(left, top, right, bottom)) return;
  const size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  for (int row = top; row <= bottom; ++row, buffer += rowBytes)
    std::memcpy(buffer, cellAt(left, row), rowBytes);
}

void writeCells(int left, int top, int right, int bottom, const uint8_t* buffer) {
  if (!validRect(left, top, right, bottom)) return;
  const size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  for (int row = top; row <= bottom; ++row, buffer += rowBytes)
    std::memcpy(cellAt(left, row), buffer, rowBytes);
  model.changed = true;
}

void flushConsole() {
  if (!model.sink || !model.changed) return;
  model.changed = false;
  model.sink->flush(ConsoleFrame{model.cells.data(), model.col, model.row, model.shape});
}

void redrawConsole() {
  if (!model.sink) return;
  // Invalidating the sink and forcing the flag makes the flush below reach the sink even when
  // nothing changed.
  model.sink->invalidate();
  model.changed = true;
  flushConsole();
}

void breakOutputLine() {
  flushConsole();
  if (model.sink) model.sink->breakLine();
}

void continueOutputLine() {
  if (model.sink) model.sink->continueLine();
}

void noteLineEnd() {
  if (!model.sink) return;
  model.sink->lineEnd();
  model.changed = true;
}

void useAlternateScreen(bool on) {
  if (!model.sink) return;
  model.sink->useAlternateScreen(on);
  model.changed = true;
}

uint8_t cellChar(int col, int row) { return cellAt(col, row)[0]; }
uint8_t cellAttr(int col, int row) { return cellAt(col, row)[1]; }

// Assigning a fresh model blanks the screen and resets the window, cursor and attributes; it also
// drops the sink pointer without telling the sink.
void resetConsoleForTest() { model = ConsoleModel{}; }
