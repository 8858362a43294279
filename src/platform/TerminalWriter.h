#pragma once
// TerminalWriter: the bytes that bring a terminal from the frame it shows to
// the next frame, as ECMA-48 / xterm control sequences. Pure: it remembers the
// frame it last produced, but writes nothing itself.
//
// A frame is 80 x 25 cells of two bytes (code-page-437 character, PC text
// attribute), row by row, plus the cursor (absolute, 1-based) and its shape.
// Only the cells that differ from the last frame are sent; the colour is
// changed only when the next cell needs another one; cells and cursor beyond
// the terminal's size are left out.

#include <array>
#include <cstdint>
#include <string>

enum class TerminalCursor { Hidden = 0, Block = 1, Underline = 2 };

struct TerminalFrame {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  std::array<uint8_t, kColumns * kRows * 2> cells{};
  int cursorCol = 1;
  int cursorRow = 1;
  TerminalCursor cursor = TerminalCursor::Underline;
};

class TerminalWriter {
 public:
  // `utf8`: characters as their Unicode forms in UTF-8; otherwise as ASCII
  // look-alikes.
  explicit TerminalWriter(bool utf8) : utf8_(utf8) {}

  // The terminal's size in cells; a smaller terminal shows the top-left part.
  // A new size makes the next render a full one.
  void setTerminalSize(int columns, int rows);
  // Forget what the terminal shows: the next render clears it and sends every cell.
  void invalidate() { known_ = false; }

  // The bytes that turn the last rendered frame (or an unknown screen) into
  // `next`; empty when nothing differs.
  std::string render(const TerminalFrame& next);

  // The SGR sequence for a PC attribute: 16 colours (30-37, 90-97 on 40-47),
  // bit 7 as blink. "\x1b[0;97;44m" for 0x1F.
  static std::string attributeSequence(uint8_t attribute);
  // Shows or hides the cursor and sets its shape (DECTCEM, DECSCUSR).
  static std::string cursorSequence(TerminalCursor cursor);
  // Puts the terminal's own look back: default colours, default cursor
  // shape, cursor visible.
  static const char* restoreSequence();

 private:
  void appendCell(std::string& out, const uint8_t* cell);
  void appendCells(std::string& out, const TerminalFrame& next, bool all);
  void appendCursor(std::string& out, const TerminalFrame& next, bool moved, bool all);

  bool utf8_;
  bool known_ = false;
  int columns_ = TerminalFrame::kColumns;
  int rows_ = TerminalFrame::kRows;
  int attribute_ = -1;  // the terminal's current colours; -1 unknown
  TerminalFrame shown_;
  TerminalCursor presented_ = TerminalCursor::Hidden;  // shape the terminal shows
};
