// The plain-text presentation of the console.

#include "console/TranscriptSink.h"

#include "platform/Cp437.h"

namespace {

// A byte that both presentations (UTF-8 and the ASCII look-alikes) give as
// itself: printable ASCII, the whole of most progress lines.
bool isPlainAscii(uint8_t c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

void TranscriptSink::text(const char* chars, size_t length) {
  size_t i = 0;
  while (i < length) {
    // A run of plain bytes goes in whole; only the others are converted.
    size_t plainEnd = i;
    while (plainEnd < length && isPlainAscii(static_cast<uint8_t>(chars[plainEnd]))) ++plainEnd;
    pending_.append(chars + i, plainEnd - i);
    if (plainEnd == length) return;
    appendConverted(static_cast<uint8_t>(chars[plainEnd]));
    i = plainEnd + 1;
  }
}

void TranscriptSink::appendConverted(uint8_t c) {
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
        pending_ += (ascii >= 0x20 && ascii < 0x7F) ? ascii : '?';
      }
  }
}

void TranscriptSink::flush(const ConsoleFrame&) {
  if (pending_.empty()) return;
  send(pending_);
  pending_.clear();
}

void TranscriptSink::send(const std::string& bytes) {
  output_(bytes);
  const size_t lastEnd = bytes.rfind('\n');
  if (lastEnd == std::string::npos) {
    currentLine_ += bytes;
  } else {
    currentLine_.assign(bytes, lastEnd + 1, std::string::npos);
  }
}

void TranscriptSink::breakLine() {
  flush(ConsoleFrame{});
  brokenLine_ = currentLine_;
  if (!brokenLine_.empty()) send("\n");
}

void TranscriptSink::continueLine() {
  if (!brokenLine_.empty()) send(brokenLine_);
  brokenLine_.clear();
}
