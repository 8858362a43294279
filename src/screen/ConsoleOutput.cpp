// The console's output for the real process: the terminal when standard output
// is one, else the transcript. The terminal is put back on every way out
// through the terminal restore list.

#include <csignal>
#include <cstring>

#include "platform/Terminal.h"
#include "platform/TerminalWriter.h"
#include "screen/Console.h"
#include "screen/TerminalSink.h"
#include "screen/TranscriptSink.h"

namespace {

class ProcessTerminal : public TerminalPort {
 public:
  void write(const std::string& bytes) override { writeOutput(bytes.data(), bytes.size()); }
  void size(int& columns, int& rows) override { terminalSize(columns, rows); }
  bool resized() override { return takeResizeFlag(); }
};

// Prepared before any restore can run, so that the restore only writes.
char restoreBytes[64];
size_t restoreLength = 0;

void prepareRestore(bool alternate) {
  std::string bytes = TerminalWriter::restoreSequence();
  if (alternate) bytes += "\x1b[?1049l";
  std::memcpy(restoreBytes, bytes.data(), bytes.size());
  restoreLength = bytes.size();
}

void restoreTerminalLook() { writeOutput(restoreBytes, restoreLength); }

// After a suspension the screen in use comes back; the cells and the cursor
// follow with the whole redraw that the resume asks for.
volatile std::sig_atomic_t alternateInUse = 0;
constexpr char kEnterAlternateScreen[] = "\x1b[?1049h";

void resumeTerminalLook() {
  if (alternateInUse) writeOutput(kEnterAlternateScreen, sizeof kEnterAlternateScreen - 1);
}

// The terminal sink of the process: what it restores at exit follows the
// screen it uses.
class ProcessTerminalSink : public TerminalSink {
 public:
  using TerminalSink::TerminalSink;
  void useAlternateScreen(bool on) override {
    prepareRestore(on);
    alternateInUse = on ? 1 : 0;
    TerminalSink::useAlternateScreen(on);
  }
};

ProcessTerminal processTerminal;

}  // namespace

void startConsoleOutput() {
  if (consoleSink()) return;
  if (!outputIsTerminal()) {
    static TranscriptSink transcript(
        [](const std::string& bytes) { writeOutput(bytes.data(), bytes.size()); }, terminalIsUtf8());
    setConsoleSink(&transcript);
    return;
  }
  static ProcessTerminalSink terminal(processTerminal, terminalIsUtf8());
  prepareRestore(false);
  addTerminalRestore(restoreTerminalLook);
  addTerminalResume(resumeTerminalLook);
  setConsoleSink(&terminal);
}
