/*
 * Builds the whole screen image in memory and puts it on the screen in one writeCells call. Rows
 * above the last are filled with the shade character, and the last row holds the title line made
 * by titleLine. Nothing is drawn until the buffer is complete.
 */
#include "screen/TitleBar.h"

#include <cstdint>
#include <vector>

#include "console/Console.h"

const char kTitleBarText[] = " - CD-ROM drive and changer setup";

namespace {

constexpr uint8_t kLightShade = 176;
constexpr uint8_t kBackgroundAttr = 0x79;  // light blue on light grey
constexpr uint8_t kTitleAttr = 0x74;       // red on light grey
constexpr size_t kTitlePartMax = 28;       // the leading blank and the title

RWCString titleLine(const RWCString& title) {
  RWCString line = " " + title;
  // The leading blank counts towards the 28, so a title of 27 or more characters is cut to 27. For
  // example, " Setup" stays 6 characters and the fixed text follows it directly.
  line.truncate(kTitlePartMax);
  line += kTitleBarText;
  // The cut to kScreenColumns and the blank padding below make the line exactly one row long, so
  // line[col] is in range for every col read below.
  line.truncate(kScreenColumns);
  while (line.length() < static_cast<size_t>(kScreenColumns)) line += ' ';
  return line;
}

}  // namespace

void drawTitleBar(const RWCString& title) {
  // Two bytes per cell, character then attribute, in row order; every cell of the last row is
  // overwritten below.
  std::vector<uint8_t> buffer(kScreenBufferBytes);
  const int lastRowStart = (kScreenRows - 1) * kScreenColumns;
  for (int cell = 0; cell < lastRowStart; ++cell) {
    buffer[cell * 2] = kLightShade;
    buffer[cell * 2 + 1] = kBackgroundAttr;
  }
  const RWCString line = titleLine(title);
  for (int col = 0; col < kScreenColumns; ++col) {
    buffer[(lastRowStart + col) * 2] = static_cast<uint8_t>(line[static_cast<size_t>(col)]);
    buffer[(lastRowStart + col) * 2 + 1] = kTitleAttr;
  }
  writeCells(1, 1, kScreenColumns, kScreenRows, buffer.data());
}
