#pragma once
// TranscriptSink: the console as plain text, for a standard output that is not
// a terminal (a log file, a pipe). Only what is written as text comes out:
// line feeds and the line ends of text windows end lines; carriage returns,
// bells and backspaces are dropped; characters are converted as on the
// terminal (UTF-8 or ASCII look-alikes). No control sequences, no cell drawing.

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

 private:
  Output output_;
  bool utf8_;
  std::string pending_;
};
