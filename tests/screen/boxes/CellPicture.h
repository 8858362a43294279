#pragma once
// Small readers of the cell model for the box and prompt tests.

#include <cstdint>
#include <string>
#include <vector>

#include "console/Console.h"

// The characters of columns from..to of a screen row.
inline std::string rowText(int row, int from = 1, int to = kScreenColumns) {
  std::string text;
  for (int col = from; col <= to; ++col) text += static_cast<char>(cellChar(col, row));
  return text;
}

// The whole screen, character and attribute of each cell.
inline std::vector<uint8_t> screenCells() {
  std::vector<uint8_t> cells(kScreenBufferBytes);
  readCells(1, 1, kScreenColumns, kScreenRows, cells.data());
  return cells;
}

// Fills the screen with a pattern whose every cell differs from its
// neighbours in character and attribute, so that moved or lost cells show.
inline void fillPattern() {
  std::vector<uint8_t> cells(kScreenBufferBytes);
  for (int i = 0; i < kScreenCells; ++i) {
    cells[i * 2] = static_cast<uint8_t>('a' + i % 26);
    cells[i * 2 + 1] = static_cast<uint8_t>(0x20 + i % 7);
  }
  writeCells(1, 1, kScreenColumns, kScreenRows, cells.data());
}

inline uint8_t patternChar(int col, int row) {
  return static_cast<uint8_t>('a' + ((row - 1) * 80 + col - 1) % 26);
}
inline uint8_t patternAttr(int col, int row) {
  return static_cast<uint8_t>(0x20 + ((row - 1) * 80 + col - 1) % 7);
}
