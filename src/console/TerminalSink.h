#pragma once
// TerminalSink: presents the console on a terminal. Each flush sends, in one
// write, the bell if it rang, a change of screen (alternate or normal), and the
// control sequences for the cells, cursor and cursor shape that changed.

#include <memory>
#include <string>

#include "console/ConsoleSink.h"
#include "platform/TerminalWriter.h"

// The terminal as the sink sees it; the program's one is in ConsoleOutput.cpp,
// tests give their own.
class TerminalPort {
 public:
  virtual ~TerminalPort() = default;
  virtual void write(const std::string& bytes) = 0;
  // The terminal's size in cells.
  virtual void size(int& columns, int& rows) = 0;
  // True once after each resize of the terminal.
  virtual bool resized() = 0;
};

class TerminalSink : public ConsoleSink {
 public:
  // `utf8`: characters in UTF-8, else ASCII look-alikes. The port is not owned.
  TerminalSink(TerminalPort& port, bool utf8);

  void bell() override { pending_ += '\a'; }
  void flush(const ConsoleFrame& frame) override;
  void invalidate() override {
    needSize_ = true;
    writer_.invalidate();
  }
  void useAlternateScreen(bool on) override;

  bool onAlternateScreen() const { return alternate_; }

 private:
  TerminalPort& port_;
  TerminalWriter writer_;
  std::string pending_;  // bytes for the front of the next write
  bool alternate_ = false;
  bool needSize_ = true;
};
