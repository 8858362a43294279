// A run whose standard output is not a terminal logs what its windows write.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstalledSink.h"
#include "console/Console.h"
#include "console/TranscriptSink.h"
#include "screen/TextWin.h"

namespace {

class TranscriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsoleForTest();
    setConsoleSink(&sink_);
  }
  void TearDown() override { setConsoleSink(nullptr); }

  std::string flushed() {
    flushConsole();
    return out_;
  }

 private:
  std::string out_;
  TranscriptSink sink_{[this](const std::string& bytes) { out_ += bytes; }, true};
};

TEST_F(TranscriptTest, UnattendedRunLogsItsProgressLines) {
  theTextWin.clear();
  theTextWin.newline();
  theTextWin.newline().write("Checking disk changers...");
  theTextWin.newline().write("Checking drive ").write('E').write(':');
  theTextWin.newline().write("Indexing ").write("E:\\");
  theTextWin.newline().write("Indexing ").write("E:\\DOCS\\");
  theTextWin.newline().write("Checking drive ").write('F').write(':');
  theTextWin.write(" - verified.");
  theTextWin.newline();  // the end of the run
  EXPECT_EQ(flushed(),
            "\n\nChecking disk changers...\nChecking drive E:\nIndexing E:\\\nIndexing E:\\DOCS\\\n"
            "Checking drive F: - verified.\n");
}

TEST_F(TranscriptTest, ScrollingNewlineEndsOneLine) {
  TextWin win(1, 1, 80, 2);
  win.write("a").newline().write("b").newline().write("c").newline().write("d").newline();
  EXPECT_EQ(flushed(), "a\nb\nc\nd\n");
}

TEST_F(TranscriptTest, DirectTextBesideTheWindow) {
  writeText("\r\nPlease run KORVETT.EXE to install Tamsel.\r\n");
  theTextWin.clear();
  theTextWin.write("x\tyz").newline();
  EXPECT_EQ(flushed(), "\nPlease run KORVETT.EXE to install Tamsel.\nx      yz\n");
}

// Another writer's lines in the middle of a progress line: the line is ended
// first and written again afterwards; at a line's start nothing is added.
struct BrokenLineCase {
  const char* name;
  std::vector<const char*> before;  // progress texts, "\n" for a new line
  const char* want;                 // "|" marks where the other writer's lines go
};

const BrokenLineCase kBrokenLines[] = {
    {"mid line", {"\n", "Checking drive J: Disk 1"}, "\nChecking drive J: Disk 1\n|Checking drive J: Disk 1"},
    {"line start", {"\n", "Checking drive J:", "\n"}, "\nChecking drive J:\n|"},
    {"nothing yet", {}, "|"},
};

TEST_F(TranscriptTest, AnotherWritersLinesNeverSplitAProgressLine) {
  for (const BrokenLineCase& c : kBrokenLines) {
    SCOPED_TRACE(c.name);
    resetConsoleForTest();
    std::string out;
    TranscriptSink sink([&out](const std::string& bytes) { out += bytes; }, true);
    const InstalledSink installed(sink);
    theTextWin.clear();
    for (const char* text : c.before) {
      if (std::string(text) == "\n")
        theTextWin.newline();
      else
        theTextWin.write(text);
    }
    breakOutputLine();
    out += "|";
    continueOutputLine();
    flushConsole();
    EXPECT_EQ(out, c.want);
    // The line goes on where it was.
    theTextWin.write(" - verified.").newline();
    flushConsole();
    EXPECT_EQ(out.substr(out.rfind('|') + 1),
              std::string(c.want).substr(std::string(c.want).rfind('|') + 1) + " - verified.\n");
  }
}

}  // namespace
