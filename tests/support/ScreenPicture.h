#pragma once
// A picture of a region of the console's cell model: the characters of rows
// top to bottom, columns left to right, each row followed by "\n". Absolute,
// 1-based, inclusive corners.

#include <string>

#include "console/Console.h"

inline std::string picture(int left, int top, int right, int bottom) {
  std::string rows;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) rows += static_cast<char>(cellChar(col, row));
    rows += '\n';
  }
  return rows;
}

// The same region's attributes as two hexadecimal digits a cell, rows
// separated by "\n".
inline std::string attributePicture(int left, int top, int right, int bottom) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string rows;
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      rows += kHex[cellAttr(col, row) >> 4];
      rows += kHex[cellAttr(col, row) & 0x0F];
    }
    rows += '\n';
  }
  return rows;
}
