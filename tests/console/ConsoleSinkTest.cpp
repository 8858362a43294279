// The console's outputs: what reaches the terminal and the transcript.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstalledSink.h"
#include "console/Console.h"
#include "console/ConsoleSink.h"
#include "console/TerminalSink.h"
#include "console/TranscriptSink.h"

namespace {

// Counts flushes, so a test can tell whether flushConsole reached the sink at all.
class CountingSink : public ConsoleSink {
 public:
  void flush(const ConsoleFrame&) override { ++flushes; }
  int flushes = 0;
};

TEST(ConsoleSinkTest, FlushReachesTheSinkOnlyAfterAChange) {
  resetConsoleForTest();
  CountingSink sink;
  const InstalledSink installed(sink);
  flushConsole();
  EXPECT_EQ(sink.flushes, 1);  // a new sink sees the screen once
  flushConsole();
  setTextColor(4);  // an attribute alone shows nothing
  // Reading the cursor changes nothing either, so the third flush still must not reach the sink.
  readCursor();
  flushConsole();
  EXPECT_EQ(sink.flushes, 1);

  struct Change {
    const char* name;
    void (*op)();
  };
  const Change changes[] = {
      {"text", [] { writeText("a"); }},
      {"character", [] { writeChar('b'); }},
      {"cells",
       [] {
         uint8_t cell[2] = {'c', 7};
         writeCells(1, 1, 1, 1, cell);
       }},
      {"cursor", [] { moveCursor(5, 5); }},
      {"shape", [] { setCursorShape(CursorBlock); }},
      {"clear", [] { clearWindow(); }},
      {"line end", [] { noteLineEnd(); }},
  };
  // Each operation changes what a sink would show: one change gives exactly one flush, and the
  // second flushConsole finds nothing left to send.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    const int before = sink.flushes;
    c.op();
    flushConsole();
    flushConsole();
    EXPECT_EQ(sink.flushes, before + 1);
  }
}

// Records every write and reports the size the test sets; resized hands out a pending resize once
// and clears it through std::exchange, so only one flush sees it.
class FakeTerminal : public TerminalPort {
 public:
  void write(const std::string& bytes) override { writes.push_back(bytes); }
  void size(int& c, int& r) override { c = columns, r = rows; }
  bool resized() override { return std::exchange(resizePending, false); }
  std::vector<std::string> writes;
  int columns = 80, rows = 25;
  bool resizePending = false;
};

// The prefix the tests expect at the start of a write that sends the whole screen rather than a
// change.
const char kFullRedraw[] = "\x1b[0m\x1b[H\x1b[2J";

TEST(ConsoleSinkTest, TerminalGetsOneWritePerFlushWithOnlyTheChange) {
  resetConsoleForTest();
  FakeTerminal terminal;
  TerminalSink sink(terminal, false);
  const InstalledSink installed(sink);
  flushConsole();
  ASSERT_EQ(terminal.writes.size(), 1u);
  // rfind from position 0 can match only at the start, so this checks that the first write begins
  // with the full-redraw prefix.
  EXPECT_EQ(terminal.writes[0].rfind(kFullRedraw, 0), 0u);

  moveCursor(3, 2);
  writeText("Hi\a");
  flushConsole();
  ASSERT_EQ(terminal.writes.size(), 2u);
  // The bell byte leads the write and draws nothing; moveCursor(3, 2) appears as 2;3, and the
  // trailing move ends at column 5, after the two characters.
  EXPECT_EQ(terminal.writes[1], "\a\x1b[2;3HHi\x1b[2;5H");
}

TEST(ConsoleSinkTest, AlternateScreenResizeAndRedrawSendEverything) {
  resetConsoleForTest();
  FakeTerminal terminal;
  TerminalSink sink(terminal, false);
  const InstalledSink installed(sink);
  flushConsole();

  useAlternateScreen(true);
  writeText("x");
  flushConsole();
  // Switching screens puts its own sequence ahead of the full redraw, in the same write.
  EXPECT_EQ(terminal.writes.back().rfind(std::string("\x1b[?1049h") + kFullRedraw, 0), 0u);

  // A pending resize forces a full redraw at the new size; with only 3 rows, nothing may be
  // addressed to row 4.
  terminal.resizePending = true;
  terminal.columns = 10;
  terminal.rows = 3;
  writeText("y");
  flushConsole();
  EXPECT_EQ(terminal.writes.back().rfind(kFullRedraw, 0), 0u);
  EXPECT_EQ(terminal.writes.back().find("\x1b[4;"), std::string::npos);  // rows beyond the terminal

  redrawConsole();
  EXPECT_EQ(terminal.writes.back().rfind(kFullRedraw, 0), 0u);
  useAlternateScreen(false);
  flushConsole();
  // Leaving the alternate screen also sends its switch, followed by a whole redraw.
  EXPECT_EQ(terminal.writes.back().rfind(std::string("\x1b[?1049l") + kFullRedraw, 0), 0u);
}

// One transcript check: the bytes written, whether the sink converts to UTF-8 or to ASCII, and the
// exact text expected.
struct TranscriptCase {
  const char* name;
  bool utf8;
  void (*write)();
  const char* want;
};

const TranscriptCase kTranscriptCases[] = {
    {"carriage returns dropped, line feeds end lines", false,
     [] { writeText("\r\nPlease run KORVETT.EXE to install Tamsel.\r\n"); },
     "\nPlease run KORVETT.EXE to install Tamsel.\n"},
    {"bell and backspace leave no trace", false, [] { writeText("A\a\bB"); }, "AB"},
    {"a line end without drawing", false,
     [] {
       writeText("one");
       noteLineEnd();
       writeChar('2');
     },
     "one\n2"},
    {"box characters in UTF-8", true, [] { writeText("\xC9\xCD\xBB\xB0"); }, "\u2554\u2550\u2557\u2591"},
    {"box characters as ASCII", false, [] { writeText("\xC9\xCD\xBB\xB0"); }, "+=+#"},
    // Plain runs are taken whole: the characters on either side of one, and
    // the bytes at the ends of the plain range (blank, tilde, DEL), convert
    // as alone.
    {"plain runs between others in UTF-8", true, [] { writeText("\x01Indexing E:\\D\x84TA\\ ~\x7F\r\nX"); },
     "\u263AIndexing E:\\D\u00E4TA\\ ~\u2302\nX"},
    {"plain runs between others as ASCII", false, [] { writeText("\x01Indexing E:\\D\x84TA\\ ~\x7F\r\nX"); },
     "*Indexing E:\\DaTA\\ ~*\nX"},
    {"cells drawn directly stay out", false,
     [] {
       uint8_t cell[2] = {'Z', 7};
       writeCells(1, 1, 1, 1, cell);
     },
     ""},
};

TEST(ConsoleSinkTest, TranscriptIsPlainText) {
  for (const TranscriptCase& c : kTranscriptCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a reset console, so one case's output cannot spill into the next.
    resetConsoleForTest();
    std::string out;
    // The sink's writer appends to out, so out collects every byte the transcript received in one
    // case.
    TranscriptSink sink([&out](const std::string& bytes) { out += bytes; }, c.utf8);
    const InstalledSink installed(sink);
    c.write();
    flushConsole();
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
