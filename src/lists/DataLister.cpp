/*
 * Keeps currentRec, the marked record, and cursorRow, its row in the list, in step, so that
 * currentRec - cursorRow is the record on row 0. run draws through show, then gives each key to
 * moveFor and, only when it is not a list move, to the subclass's handleKey. Moves that keep the
 * same top record only erase and redraw the marker; the others call drawRows, which goes to the
 * top record and redraws every row.
 */
#include "lists/DataLister.h"

#include <algorithm>
#include <vector>

#include "console/Console.h"
#include "input/ConsoleInput.h"
#include "screen/TextWin.h"

namespace {

constexpr char kMarker = static_cast<char>(175);  // »
constexpr uint8_t kSeparatorLeft = 199;           // ╟
constexpr uint8_t kSeparatorLine = 196;           // ─
constexpr uint8_t kSeparatorRight = 182;          // ╢
constexpr int kHeaderRows = 3;                    // top edge, prompt, separator

}  // namespace

// A negative width is taken as 0, so the size_t count of blanks cannot wrap around.
DataLister::DataLister(DataFile& source, int left, int top, int listWidth, int listRows)
    : file(source),
      boxLeft(static_cast<int16_t>(left)),
      boxTop(static_cast<int16_t>(top)),
      width(static_cast<int16_t>(listWidth)),
      rows(static_cast<int16_t>(listRows)),
      blankLine(static_cast<size_t>(std::max(listWidth, 0)), ' ') {
  prompt.setColors(textColor, markColor, backColor);
  box.setColors(markColor, backColor);
  // With left 5, top 3, width 25 and rows 12, the frame runs from (5,3) to (31,18): one column on
  // each side and three header rows above the list cells.
  box.setRect(left, top, left + listWidth + 1, top + listRows + kHeaderRows);
}

void DataLister::run() {
  // Returns before the console state is saved, so there is nothing to restore.
  if (file.recCount() == 0) {
    theTextWin.newline().write(kNoRecords);
    pressAnyKey(&theTextWin);
    return;
  }
  saveConsoleState();
  show();
  for (;;) {
    const KeyCode key = theConsoleInput->getKey(nullptr);
    // The six move keys never reach handleKey, so a subclass cannot take them over.
    if (moveFor(key)) continue;
    if (handleKey(key) == 1) break;
  }
  restoreConsoleState();
}

bool DataLister::moveFor(KeyCode key) {
  switch (key) {
    case kKeyHome:
      home();
      return true;
    case kKeyUp:
      lineUp();
      return true;
    case kKeyPgUp:
      pageUp();
      return true;
    case kKeyEnd:
      end();
      return true;
    case kKeyDown:
      lineDown();
      return true;
    case kKeyPgDn:
      pageDown();
      return true;
    default:
      return false;
  }
}

void DataLister::show() {
  setCursorShape(CursorHidden);
  currentRec = 1;
  cursorRow = 0;
  setTextColor(textColor);
  setTextBackground(backColor);
  box.draw();
  drawHeader();
  drawRows();
}

void DataLister::drawHeader() {
  moveCursor(boxLeft + 2, boxTop + 1);
  prompt.draw();
  // The attribute byte is foreground + 16 * background: markColor 14 on backColor 1 gives 30.
  const uint8_t attr = static_cast<uint8_t>(markColor + 16 * backColor);
  std::vector<uint8_t> line;
  // Each cell is two bytes, character then attribute, for the width cells plus the two edge cells.
  line.reserve(static_cast<size_t>(width + 2) * 2);
  line.insert(line.end(), {kSeparatorLeft, attr});
  for (int i = 0; i < width; ++i) line.insert(line.end(), {kSeparatorLine, attr});
  line.insert(line.end(), {kSeparatorRight, attr});
  writeCells(boxLeft, boxTop + 2, boxLeft + width + 1, boxTop + 2, line.data());
}

void DataLister::drawRows() {
  file.go(topRecord());
  for (int i = 0; i < rows; ++i) {
    moveCursor(boxLeft + 1, boxTop + kHeaderRows + i);
    if (file.eof()) {
      writeText(blankLine.data());
    } else {
      drawRecord();
      file.skip(1);
    }
  }
  // The marker goes last because each row is written from column L+1 and would cover column L+2.
  drawMarker();
}

void DataLister::drawMarker() {
  setTextColor(markColor);
  moveCursor(boxLeft + 2, boxTop + kHeaderRows + cursorRow);
  writeChar(kMarker);
  setTextColor(textColor);
}

void DataLister::eraseMarker() {
  moveCursor(boxLeft + 2, boxTop + kHeaderRows + cursorRow);
  writeChar(' ');
}

void DataLister::moveMarkerTo(int row) {
  eraseMarker();
  cursorRow = static_cast<int16_t>(row);
  drawMarker();
}

void DataLister::home() {
  if (currentRec <= 1) return;
  if (topRecord() == 1) {
    moveMarkerTo(0);
  } else {
    eraseMarker();
    cursorRow = 0;
    currentRec = 1;
    drawRows();  // from record 1
  }
  currentRec = 1;
}

void DataLister::lineUp() {
  if (currentRec <= 1) return;
  --currentRec;
  if (cursorRow > 0) {
    moveMarkerTo(cursorRow - 1);
  } else {
    // With the marker on row 0, the top record drops by one along with currentRec.
    drawRows();  // scrolls by one line; the marker stays on row 0
  }
}

void DataLister::pageUp() {
  if (currentRec <= 1) return;
  if (topRecord() == 1) {
    moveMarkerTo(0);
    currentRec = 1;
    return;
  }
  // From record 15 on row 5 with 12 rows, currentRec becomes 3 and the marker moves to row 2, so
  // record 1 is on row 0.
  currentRec = std::max(currentRec - rows, 1);
  if (cursorRow >= currentRec) {
    eraseMarker();
    cursorRow = static_cast<int16_t>(currentRec - 1);  // record 1 on row 0
  }
  drawRows();
}

void DataLister::end() {
  const int32_t count = recordCount();
  if (currentRec >= count) return;
  if (count > bottomRecord()) {
    eraseMarker();
    cursorRow = static_cast<int16_t>(rows - 1);
    currentRec = count;
    drawRows();
  } else {
    // The last record is already on screen, so only the marker moves, count - currentRec rows
    // down.
    moveMarkerTo(cursorRow + count - currentRec);
    currentRec = count;
  }
}

void DataLister::lineDown() {
  if (currentRec >= recordCount()) return;
  ++currentRec;
  if (cursorRow + 1 < rows) {
    moveMarkerTo(cursorRow + 1);
  } else {
    drawRows();  // scrolls by one line; the marker stays on the last row
  }
}

void DataLister::pageDown() {
  const int32_t count = recordCount();
  if (currentRec >= count) return;
  if (bottomRecord() == count) {
    moveMarkerTo(rows - 1);
    currentRec = count;
    return;
  }
  // From record 5 on row 4 with 12 rows and 20 records, currentRec becomes 17; the bottom would be
  // 24, so the top becomes 9 and the marker goes to row 8.
  currentRec = std::min(currentRec + rows, count);
  if (bottomRecord() > count) {
    // The last page instead of a page running past the last record.
    const int32_t top = count < rows ? 1 : count - rows + 1;
    eraseMarker();
    cursorRow = static_cast<int16_t>(currentRec - top);
  }
  drawRows();
}
