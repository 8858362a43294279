#pragma once
// ConsoleSink: one way of presenting the console's cell model (a terminal, a
// plain-text transcript). The console tells its sink what is written and hands
// it the whole frame when it is flushed; the sink decides what to send.

#include <cstddef>
#include <cstdint>

// What the screen shows at a flush: the 80 x 25 cells (character, attribute),
// the cursor (absolute, 1-based) and its shape (0 hidden, 1 block, 2 underline).
struct ConsoleFrame {
  const uint8_t* cells;
  int cursorCol;
  int cursorRow;
  int cursorShape;
};

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  // The characters of one writeText or writeChar call, before they are drawn.
  virtual void text(const char* chars, size_t length) { (void)chars, (void)length; }
  // A window ended a line without drawing anything (its newline above its
  // bottom row); a line ended by drawing comes through text() as "\n".
  virtual void lineEnd() {}
  // The bell character was written.
  virtual void bell() {}
  // Sends whatever the frame and the calls since the last flush require.
  virtual void flush(const ConsoleFrame& frame) = 0;
  // The next flush sends the whole frame again (the terminal's contents are
  // no longer known: a child process wrote on it, or it was resized).
  virtual void invalidate() {}
  // Interactive runs present the screen on the terminal's alternate screen.
  virtual void useAlternateScreen(bool on) { (void)on; }
  // Another writer is about to put whole lines into the same output (a
  // child's messages): a line begun and not yet ended is ended now, and
  // continueLine writes its text again afterwards, so that no line of a
  // plain-text output is split. Nothing to do on a screen.
  virtual void breakLine() {}
  virtual void continueLine() {}
};

// Makes `sink` the console's output (not owned; null for none). The next flush
// sends everything to it.
void setConsoleSink(ConsoleSink* sink);
ConsoleSink* consoleSink();
