// The real-number editor of ConsoleInput. With decimals the text always holds
// its point and exactly that many digits behind it:
//
//   "  12.50"    digits before the point follow the insert mode (one typed on
//    ^  ^        the point is inserted before it); digits behind it overwrite;
//    |  point    Backspace and Delete never remove the point, and a decimal
//    start       they remove is made up by a "0" at the end.

#include <algorithm>

#include "console/Console.h"
#include "input/ConsoleInput.h"
#include "input/ReadKey.h"

namespace {

bool isDigit(KeyCode key) { return key >= '0' && key <= '9'; }

}  // namespace

KeyCode ConsoleInput::editReal(double& value, int width, int decimals) {
  decimals = std::max(decimals, 0);
  beginEdit(locale.asString(value, decimals));
  KeyCode key = readKey();
  if (isDigit(key) || key == '-') {
    clearOldValue();
    if (decimals > 0) {
      buffer = RWCString(".") + RWCString(static_cast<size_t>(decimals), '0');
      redrawFromCursor(false);
    }
  }
  key = runKeys(key, [&](KeyCode k) { handleRealKey(k, width, decimals); });
  value = RWLocaleSnapshot::parseReal(buffer.data());
  showReal(value, width, decimals);
  setCursorShape(CursorHidden);
  return key;
}

void ConsoleInput::handleRealKey(KeyCode key, int width, int decimals) {
  const size_t point = buffer.first('.');
  const bool hasPoint = point != RWCString::kNotFound;
  const size_t pos = static_cast<size_t>(cursorPos);
  if (isDigit(key) || (key == '-' && cursorPos == 0)) {
    typeRealChar(static_cast<char>(key), width, decimals);
  } else if (key == '.') {
    if (!hasPoint) {
      insertChar('.', width);
    } else {
      cursorPos = static_cast<int16_t>(std::min<size_t>(point + 1, static_cast<size_t>(width - 1)));
      placeCursor();
    }
  } else if (key == kKeyBackspace && pos > 0 && buffer[pos - 1] == '.') {
    --cursorPos;  // over the point: only a move
    placeCursor();
  } else if (decimals > 0 && (key == kKeyBackspace || key == kKeyDelete)) {
    removeKeepingDecimals(key);
  } else {
    editKey(key, width);
  }
}

void ConsoleInput::typeRealChar(char c, int width, int decimals) {
  if (decimals == 0) {
    insertChar(c, width);
    return;
  }
  const size_t point = buffer.first('.');
  const size_t pos = static_cast<size_t>(cursorPos);
  if (pos > point) {
    // Behind the point: overwrite. Behind the last decimal nothing more is
    // taken; the cursor goes there unless that would leave the field.
    if (pos >= buffer.length()) return;
    buffer[pos] = c;
    writeChar(c);
    if (cursorPos + 1 < width) ++cursorPos;
  } else if (insertMode || pos == point) {
    if (static_cast<int>(point) >= width - decimals - 1) return;  // no room before the point
    buffer.insert(pos, RWCString(1, c));
    redrawFromCursor(false);
    ++cursorPos;
  } else {
    buffer[pos] = c;
    writeChar(c);
    ++cursorPos;
  }
  placeCursor();
}

// Backspace or Delete with decimals: the point never goes, and the number of
// decimals stays.
void ConsoleInput::removeKeepingDecimals(KeyCode key) {
  const size_t pos = static_cast<size_t>(cursorPos);
  if (key == kKeyBackspace ? pos == 0 : pos >= buffer.length() || buffer[pos] == '.') {
    placeCursor();
    return;
  }
  const size_t at = key == kKeyBackspace ? pos - 1 : pos;
  const bool behindPoint = at > buffer.first('.');
  buffer.remove(at, 1);
  if (behindPoint) buffer.append('0');
  cursorPos = static_cast<int16_t>(at);
  redrawFromCursor(!behindPoint);
}

// The stored value, reformatted, over the whole field.
void ConsoleInput::showReal(double value, int width, int decimals) {
  const RWCString text = locale.asString(value, decimals);
  const size_t cells = std::max(static_cast<size_t>(width), buffer.length());
  RWCString shown = text;
  if (cells > text.length()) shown.append(RWCString(cells - text.length(), ' '));
  cursorPos = 0;
  placeCursor();
  writeText(shown.data());
  buffer = text;
  placeCursor();
}
