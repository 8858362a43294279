// The terminal presentation of the console.

#include "console/TerminalSink.h"

#include <cstring>

namespace {

constexpr const char* kEnterAlternateScreen = "\x1b[?1049h";
constexpr const char* kLeaveAlternateScreen = "\x1b[?1049l";

TerminalFrame toTerminalFrame(const ConsoleFrame& frame) {
  TerminalFrame out;
  std::memcpy(out.cells.data(), frame.cells, out.cells.size());
  out.cursorCol = frame.cursorCol;
  out.cursorRow = frame.cursorRow;
  // The shape is converted by its number, so the values of the two enumerations must correspond.
  out.cursor = static_cast<TerminalCursor>(frame.cursorShape);
  return out;
}

}  // namespace

TerminalSink::TerminalSink(TerminalPort& port, bool utf8) : port_(port), writer_(utf8) {}

void TerminalSink::flush(const ConsoleFrame& frame) {
  // A resize since the last flush invalidates the writer and forces a fresh size query.
  if (port_.resized()) invalidate();
  if (needSize_) {
    int columns = 0, rows = 0;
    port_.size(columns, rows);
    writer_.setTerminalSize(columns, rows);
    needSize_ = false;
  }
  std::string bytes;
  // Swapping empties pending_, so the queued bell and screen switch go out once, ahead of the
  // cells, in this one write.
  bytes.swap(pending_);
  bytes += writer_.render(toTerminalFrame(frame));
  if (!bytes.empty()) port_.write(bytes);
}

void TerminalSink::useAlternateScreen(bool on) {
  // A request for the screen already in use queues nothing.
  if (on == alternate_) return;
  alternate_ = on;
  pending_ += on ? kEnterAlternateScreen : kLeaveAlternateScreen;
  invalidate();
}
