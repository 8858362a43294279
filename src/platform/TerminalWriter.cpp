// Frame differences to ECMA-48 / xterm bytes.

#include "platform/TerminalWriter.h"

#include <algorithm>

#include "platform/Cp437.h"

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to
// the ECMA-48 order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void appendCursorPosition(std::string& out, int col, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

}  // namespace

void TerminalWriter::setTerminalSize(int columns, int rows) {
  columns = std::max(1, columns);
  rows = std::max(1, rows);
  if (columns == columns_ && rows == rows_) return;
  columns_ = columns;
  rows_ = rows;
  known_ = false;
}

std::string TerminalWriter::attributeSequence(uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  std::string out = "\x1b[0;";
  out += std::to_string((fg < 8 ? 30 : 90) + kPcToAnsi[fg & 7]);
  out += ';';
  out += std::to_string(40 + kPcToAnsi[bg]);
  if (attribute & 0x80) out += ";5";
  out += 'm';
  return out;
}

std::string TerminalWriter::cursorSequence(TerminalCursor cursor) {
  switch (cursor) {
    case TerminalCursor::Hidden:
      return "\x1b[?25l";
    case TerminalCursor::Block:
      return "\x1b[?25h\x1b[1 q";
    case TerminalCursor::Underline:
      break;
  }
  return "\x1b[?25h\x1b[3 q";
}

const char* TerminalWriter::restoreSequence() { return "\x1b[0m\x1b[0 q\x1b[?25h"; }

void TerminalWriter::appendCell(std::string& out, const uint8_t* cell) {
  if (cell[1] != attribute_) {
    out += attributeSequence(cell[1]);
    attribute_ = cell[1];
  }
  if (utf8_) {
    appendUtf8(out, cp437ToUnicode(cell[0]));
    return;
  }
  const char c = cp437ToAscii(cell[0]);
  // A control byte would act on the terminal instead of showing.
  out += (c >= 0x20 && c < 0x7F) ? c : '?';
}

// Sends the cells that differ from the shown frame (all of them when `all`).
// `col` holds the column where the terminal cursor stands when that is known
// (the cell after the last one written), else 0.
void TerminalWriter::appendCells(std::string& out, const TerminalFrame& next, bool all) {
  const int lastCol = std::min(columns_, TerminalFrame::kColumns);
  const int lastRow = std::min(rows_, TerminalFrame::kRows);
  for (int row = 1; row <= lastRow; ++row) {
    int col = 0;
    for (int c = 1; c <= lastCol; ++c) {
      const size_t at = static_cast<size_t>(((row - 1) * TerminalFrame::kColumns + (c - 1)) * 2);
      const uint8_t* cell = &next.cells[at];
      if (!all && cell[0] == shown_.cells[at] && cell[1] == shown_.cells[at + 1]) continue;
      if (col != c) appendCursorPosition(out, c, row);
      appendCell(out, cell);
      // After the terminal's last column the cursor waits to wrap: unknown.
      col = c < columns_ ? c + 1 : 0;
    }
  }
}

// Puts the terminal cursor on the frame's cursor (after cells were written,
// or when it moved) and presents its shape when that changed; a cursor beyond
// the terminal's size is hidden.
void TerminalWriter::appendCursor(std::string& out, const TerminalFrame& next, bool moved, bool all) {
  const bool inside = next.cursorCol <= columns_ && next.cursorRow <= rows_;
  const bool sameSpot = next.cursorCol == shown_.cursorCol && next.cursorRow == shown_.cursorRow;
  if (inside && (moved || !sameSpot)) appendCursorPosition(out, next.cursorCol, next.cursorRow);
  const TerminalCursor wanted = inside ? next.cursor : TerminalCursor::Hidden;
  if (all || wanted != presented_) out += cursorSequence(wanted);
  presented_ = wanted;
}

std::string TerminalWriter::render(const TerminalFrame& next) {
  std::string out;
  const bool all = !known_;
  if (all) {
    out += "\x1b[0m\x1b[H\x1b[2J";
    attribute_ = -1;
  }
  appendCells(out, next, all);
  appendCursor(out, next, !out.empty(), all);
  shown_ = next;
  known_ = true;
  return out;
}
