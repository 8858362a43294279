#pragma once
// Console: the one place that touches the screen. It keeps the process-wide
// console state (active window, current attribute, cursor) over the 80 x 25
// cell model, and presents the model through an output sink (the terminal, or
// a plain-text transcript when standard output is not a terminal).
//
// All coordinates are 1-based. Window, cursor and rectangles given outside the
// screen (or with corners in the wrong order) are ignored without a word.
//
// Cell buffer layout (readCells / writeCells): the rectangle's cells row by row,
// top row first, each row left to right, two bytes per cell: character (code
// page 437), attribute (bits 0-3 foreground, 4-6 background, 7 blink).

#include <cstdint>

struct ScreenPos {
  int16_t col = 0;
  int16_t row = 0;
};

// Eleven bytes, in this order, as getConsoleState fills them.
struct ConsoleState {
  uint8_t windowLeft, windowTop, windowRight, windowBottom;  // absolute
  uint8_t attribute, normalAttribute, displayMode;
  uint8_t screenRows, screenColumns;
  uint8_t cursorCol, cursorRow;  // relative to the window
};

enum CursorShape { CursorHidden = 0, CursorBlock = 1, CursorUnderline = 2 };

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;
constexpr int kScreenBufferBytes = kScreenCells * 2;

// current attribute = (attribute AND 0x70) OR (colour AND 0x8F)
void setTextColor(int colour);
// current attribute = (attribute AND 0x8F) OR ((colour x 16) AND 0x70)
void setTextBackground(int colour);
void setTextAttr(uint8_t attribute);
void getConsoleState(ConsoleState& state);
// Absolute corners; the cursor goes to the window's top-left cell.
void setWindow(int left, int top, int right, int bottom);
// Window-relative; ignored when the cell lies outside the window.
void moveCursor(int col, int row);
// Window-relative position where the next character goes.
ScreenPos readCursor();
// Writes at the cursor in the current attribute: bell, backspace, line feed,
// carriage return, wrap at the right edge and scroll at the bottom.
void writeText(const char* text);
void writeChar(char c);
// Blanks the window in the current attribute; cursor to (1,1).
void clearWindow();
void setCursorShape(CursorShape shape);
CursorShape cursorShape();
void readCells(int left, int top, int right, int bottom, uint8_t* buffer);
void writeCells(int left, int top, int right, int bottom, const uint8_t* buffer);

// Presentation. The sink is flushed once before each key wait, sleep, child
// process and exit; redrawn whole after a child process or a resize.
// flushConsole costs next to nothing when nothing changed since the last one.
void flushConsole();
// Sends the whole screen again at once (the terminal's contents are unknown).
void redrawConsole();
// A plain-text output (the transcript) ends the line it is in the middle of,
// so that another writer's lines start on a line of their own;
// continueOutputLine then writes that line's text again, for the line to go
// on. Both only flush on a terminal.
void breakOutputLine();
void continueOutputLine();
// A text window ended a line without drawing (its newline above its bottom
// row): the transcript ends its line; the screen does not change.
void noteLineEnd();
// Chooses the output from standard output: the terminal when it is one, else
// the transcript. Called once by the entry function before anything is drawn;
// until then (and in tests) nothing is sent anywhere.
void startConsoleOutput();
// On a terminal, presents the screen on the alternate screen (interactive
// mode) or on the normal one (unattended mode, the default) from the next
// flush on; the normal screen comes back at exit. No effect on a transcript or
// before startConsoleOutput.
void useAlternateScreen(bool on);

// Test support: the raw cell model, and a fresh console (blank cells in
// attribute 7, whole-screen window, cursor at (1,1)) with no output sink.
uint8_t cellChar(int col, int row);
uint8_t cellAttr(int col, int row);
void resetConsoleForTest();
