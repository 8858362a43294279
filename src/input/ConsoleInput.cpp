#include "input/ConsoleInput.h"

#include <cstring>

#include "console/Console.h"
#include "core/InitOrder.h"
#include "input/ReadKey.h"

namespace {

bool isPrintable(KeyCode key) { return key >= 32 && key <= 126; }
bool isDigit(KeyCode key) { return key >= '0' && key <= '9'; }

}  // namespace

KeyCode ConsoleInput::getKey(const char* allowed) {
  if (!allowed) return readKey();
  const size_t setLength = std::strlen(allowed);
  for (;;) {
    const KeyCode key = readKey();
    // Extended keys (low byte 0) and a failed read (-1) are never in the set.
    if (key >= 1 && key <= 255 && std::memchr(allowed, key, setLength)) return key;
  }
}

KeyCode ConsoleInput::editString(RWCString& value, int width) {
  beginEdit(value);
  KeyCode key = readKey();
  if (isPrintable(key)) clearOldValue();
  key = runKeys(key, [&](KeyCode k) {
    if (isPrintable(k)) {
      insertChar(static_cast<char>(k), width);
    } else {
      editKey(k, width);
    }
  });
  value = buffer;
  setCursorShape(CursorHidden);
  return key;
}

KeyCode ConsoleInput::editInt(int32_t& value, int width) {
  beginEdit(locale.asString(static_cast<long>(value)));
  KeyCode key = readKey();
  if (isDigit(key) || key == '-') clearOldValue();
  key = runKeys(key, [&](KeyCode k) {
    if (isDigit(k) || (k == '-' && cursorPos == 0)) {
      insertChar(static_cast<char>(k), width);
    } else {
      editKey(k, width);
    }
  });
  // The conversion saturates at the 32-bit limits.
  value = static_cast<int32_t>(RWLocaleSnapshot::parseInt(buffer.data()));
  setCursorShape(CursorHidden);
  return key;
}

KeyCode ConsoleInput::editLogical(int32_t& value) {
  beginEdit(value ? "Y" : "N");
  const KeyCode key = runKeys(readKey(), [&](KeyCode k) {
    if (k == 'Y' || k == 'y' || k == 'N' || k == 'n') {
      // One cell: the cursor stays on it, so every such key replaces the value.
      insertChar(RWLocaleSnapshot::toUpper(static_cast<char>(k)), 1);
    }
  });
  value = buffer.length() > 0 && buffer[0] == 'Y' ? 1 : 0;
  setCursorShape(CursorHidden);
  return key;
}

void ConsoleInput::insertChar(char c, int width) {
  if (cursorPos >= width) return;
  if (upperCase) c = RWLocaleSnapshot::toUpper(c);
  const size_t pos = static_cast<size_t>(cursorPos);
  if (pos == buffer.length()) {
    buffer.append(c);
  } else if (insertMode) {
    if (buffer.length() >= static_cast<size_t>(width)) buffer.truncate(static_cast<size_t>(width - 1));
    buffer.insert(pos, RWCString(1, c));
    redrawFromCursor(false);
  } else {
    buffer[pos] = c;
  }
  writeChar(c);
  if (cursorPos + 1 < width) {
    ++cursorPos;
  } else {
    placeCursor();  // back onto the field's last cell
  }
}

void ConsoleInput::editKey(KeyCode key, int width) {
  const int length = static_cast<int>(buffer.length());
  switch (key) {
    case kKeyBackspace:
      if (cursorPos > 0) {
        --cursorPos;
        buffer.remove(static_cast<size_t>(cursorPos), 1);
        redrawFromCursor(true);
      }
      break;
    case kKeyHome:
      cursorPos = 0;
      break;
    case kKeyLeft:
      if (cursorPos > 0) --cursorPos;
      break;
    case kKeyRight:
      if (cursorPos + 1 < length && cursorPos + 1 < width) ++cursorPos;
      break;
    case kKeyEnd:
      // On the last character when the text fills the field, else just behind it.
      cursorPos = static_cast<int16_t>(length >= width ? length - 1 : length);
      break;
    case kKeyInsert:
      insertMode = 1 - insertMode;
      showInsertMode();
      break;
    case kKeyDelete:
      if (cursorPos < length) {
        buffer.remove(static_cast<size_t>(cursorPos), 1);
        redrawFromCursor(true);
      }
      break;
    default:
      break;
  }
  placeCursor();
}

void ConsoleInput::beginEdit(const RWCString& text) {
  const ScreenPos at = readCursor();
  startCol = at.col;
  startRow = at.row;
  cursorPos = 0;
  buffer = text;
  writeText(buffer.data());
  placeCursor();
  showInsertMode();
}

// A first key that types starts a new value: the old one is blanked out.
void ConsoleInput::clearOldValue() {
  writeText(RWCString(buffer.length(), ' ').data());
  buffer = "";
  cursorPos = 0;
  placeCursor();
}

// Hands every key to `handle` until Enter or a break key, which it returns.
KeyCode ConsoleInput::runKeys(KeyCode first, const std::function<void(KeyCode)>& handle) {
  KeyCode key = first;
  while (key != kKeyEnter && !isBreakKey(key)) {
    handle(key);
    key = readKey();
  }
  return key;
}

void ConsoleInput::placeCursor() { moveCursor(startCol + cursorPos, startRow); }

// Writes the buffer from the cursor to its end (and a blank over the cell a
// removed character has freed), then puts the cursor back.
void ConsoleInput::redrawFromCursor(bool eraseFreedCell) {
  placeCursor();
  RWCString tail = buffer.substr(static_cast<size_t>(cursorPos));
  if (eraseFreedCell) tail.append(' ');
  writeText(tail.data());
  placeCursor();
}

void ConsoleInput::showInsertMode() { setCursorShape(insertMode ? CursorBlock : CursorUnderline); }

// Created on the free store in its place among the program-wide objects (a
// pointer cannot carry an init priority, so a creator object does) and never
// destroyed: a wait for a key late at exit still finds it.
ConsoleInput* theConsoleInput = nullptr;

namespace {
struct ConsoleInputCreator {
  ConsoleInputCreator() { theConsoleInput = new ConsoleInput; }
};
ConsoleInputCreator creator QUENNET_INIT_CONSOLE_INPUT;
}  // namespace
