// The plain-text presentation of the console.

#include "screen/TranscriptSink.h"

#include "platform/Cp437.h"

void TranscriptSink::text(const char* chars, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<uint8_t>(chars[i]);
    // Line breaks are kept; carriage return, bell and backspace produce nothing in the transcript.
    switch (c) {
      case '\n':
        pending_ += '\n';
        break;
      case '\r':
      case '\a':
      case '\b':
        break;
      default:
        if (utf8_) {
          appendUtf8(pending_, cp437ToUnicode(c));
        } else {
          const char ascii = cp437ToAscii(c);
          // Characters without a printable ASCII form after mapping become '?'.
          pending_ += (ascii >= 0x20 && ascii < 0x7F) ? ascii : '?';
        }
    }
  }
}

void TranscriptSink::flush(const ConsoleFrame&) {
  if (pending_.empty()) return;
  send(pending_);
  pending_.clear();
}

// currentLine_ tracks what has been sent since the last line break, across calls.
void TranscriptSink::send(const std::string& bytes) {
  output_(bytes);
  const size_t lastEnd = bytes.rfind('\n');
  if (lastEnd == std::string::npos) {
    currentLine_ += bytes;
  } else {
    currentLine_.assign(bytes, lastEnd + 1, std::string::npos);
  }
}

// Pending text is sent first, so the remembered partial line is complete. It is ended with a line
// break only when one is open, and continueLine sends it again afterwards.
void TranscriptSink::breakLine() {
  flush(ConsoleFrame{});
  brokenLine_ = currentLine_;
  if (!brokenLine_.empty()) send("\n");
}

void TranscriptSink::continueLine() {
  if (!brokenLine_.empty()) send(brokenLine_);
  brokenLine_.clear();
}
