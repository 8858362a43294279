// Teletype-style text windows.

#include "screen/TextWin.h"

#include <cstring>
#include <string>

#include "core/InitOrder.h"

// Corners (1,1) to the screen's last column and row, so the window-relative cursor equals the
// absolute screen position.
TextWin theTextWin QUENNET_INIT_TEXTWIN(1, 1, kScreenColumns, kScreenRows);

namespace {

constexpr int kTabWidth = 8;

// Blanks that take a tab written at `column` to the next multiple of 8.
int tabBlanks(int column) { return kTabWidth - (column % kTabWidth); }

}  // namespace

TextWin::TextWin(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  setRect(left, top, right, bottom);
}

TextWin::TextWin() = default;

void TextWin::setRect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  topLeft = ScreenPos{left, top};
  bottomRight = ScreenPos{right, bottom};
}

// The window is set before the cursor is moved, so the window-relative cursor lands inside this
// rectangle. Every caller ends with restoreConsoleState.
void TextWin::enter() {
  saveConsoleState();
  setWindow(topLeft.col, topLeft.row, bottomRight.col, bottomRight.row);
  moveCursor(cursor.col, cursor.row);
}

void TextWin::leaveAfterWrite() {
  // Must be read before the restore, which puts back the console's own cursor.
  cursor = readCursor();
  restoreConsoleState();
}

TextWin& TextWin::clear() {
  enter();
  clearWindow();
  cursor = ScreenPos{1, 1};
  restoreConsoleState();
  return *this;
}

TextWin& TextWin::newline() {
  // Absolute cursor row is topLeft.row + cursor.row - 1. For window rows 5 to 10 with cursor.row
  // 6, that gives 10, the bottom row, so "\n" goes through the console to scroll and cursor.row
  // stays 6.
  if (topLeft.row + cursor.row - 1 >= bottomRight.row) {
    enter();
    writeText("\n");
    restoreConsoleState();
  } else {
    ++cursor.row;
    noteLineEnd();
  }
  cursor.col = 1;
  return *this;
}

TextWin& TextWin::writeExpanded(const char* text) {
  enter();
  writeText(text);
  leaveAfterWrite();
  return *this;
}

TextWin& TextWin::write(const char* text) {
  if (!text) return writeExpanded("");
  // Without tabs the text is written as it is, with no copy (one progress
  // line a directory).
  if (!std::strchr(text, '\t')) return writeExpanded(text);
  std::string expanded(text);
  // Each tab's column is cursor.col plus its index in the partly expanded string, so blanks
  // already inserted count. For cursor.col 1 and "ab\tc", the tab sits at column 3 and gets 5
  // blanks. The search resumes at i, which now holds a blank.
  for (size_t i = expanded.find('\t'); i != std::string::npos; i = expanded.find('\t', i)) {
    expanded.replace(i, 1, static_cast<size_t>(tabBlanks(cursor.col + static_cast<int>(i))), ' ');
  }
  return writeExpanded(expanded.c_str());
}

TextWin& TextWin::write(char c) {
  // The tab is counted from the window's cursor column alone.
  if (c == '\t') return writeExpanded(std::string(static_cast<size_t>(tabBlanks(cursor.col)), ' ').c_str());
  const char text[2] = {c, '\0'};
  return writeExpanded(text);
}

TextWin& TextWin::write(int32_t value) { return writeExpanded(locale.asString(value).data()); }
