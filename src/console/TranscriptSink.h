#pragma once
// TranscriptSink: the console as plain text, for a standard output that is not
// a terminal (a log file, a pipe). Only what is written as text comes out:
// line feeds and the line ends of text windows end lines; carriage returns,
// bells and backspaces are dropped; characters are converted as on the
// terminal (UTF-8 or ASCII look-alikes). No control sequences, no cell drawing.

#include <cstdint>
#include <functional>
#include <string>

#include "console/ConsoleSink.h"

class TranscriptSink : public ConsoleSink {
 public:
  using Output = std::function<void(const std::string&)>;
  TranscriptSink(Output output, bool utf8) : output_(std::move(output)), utf8_(utf8) {}

  void text(const char* chars, size_t length) override;
  void lineEnd() override { pending_ += '\n'; }
  // Sends the text gathered since the last flush, in one piece.
  void flush(const ConsoleFrame& frame) override;
  // Sends what is gathered, then ends the current line if it has text; the
  // next continueLine sends that text again. Nothing happens at a line's
  // start.
  void breakLine() override;
  void continueLine() override;

 private:
  void send(const std::string& bytes);
  // Adds character `c` as it is presented: a line feed ends the line,
  // carriage returns, bells and backspaces are dropped, the rest converted.
  void appendConverted(uint8_t c);

  Output output_;
  bool utf8_;
  std::string pending_;
  std::string currentLine_;  // sent since the last line end
  std::string brokenLine_;   // the line breakLine ended, to be sent again
};
