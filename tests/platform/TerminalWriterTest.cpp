/*
 * Tests that TerminalWriter turns a frame of character and attribute byte pairs into escape
 * sequences. On the first render, or after the terminal grows, it sends everything; afterwards it
 * sends only the cells, colours and cursor state that differ from what it last sent. A writer
 * keeps the last frame it showed and its current colour between render calls, so most tests first
 * render a blank frame through shownWriter and then check the output of the next render. Other
 * tests cover the PC attribute to SGR mapping, UTF-8 or ASCII output for high bytes, clipping to a
 * small terminal and the restore sequence.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TerminalWriter.h"

namespace {

// Resets attributes, homes the cursor and clears the screen; every full redraw begins with exactly
// these bytes.
const std::string kFullRedraw = "\x1b[0m\x1b[H\x1b[2J";

// Cells are stored in pairs: the even index holds the character and the odd index holds the
// attribute, so the loop steps by two and sets every cell to a space in attribute 7.
TerminalFrame blankFrame() {
  TerminalFrame frame;
  for (size_t i = 0; i < frame.cells.size(); i += 2) {
    frame.cells[i] = ' ';
    frame.cells[i + 1] = 7;
  }
  return frame;
}

void setCell(TerminalFrame& frame, int col, int row, uint8_t c, uint8_t attribute) {
  // Columns and rows are 1-based. With 80 columns, cell (80, 25) gives ((24 * 80) + 79) * 2 =
  // 3998, the last pair of the frame.
  const size_t at = static_cast<size_t>(((row - 1) * TerminalFrame::kColumns + (col - 1)) * 2);
  frame.cells[at] = c;
  frame.cells[at + 1] = attribute;
}

// A writer that has already shown `frame` whole.
TerminalWriter shownWriter(const TerminalFrame& frame, bool utf8 = false) {
  // After this render the writer holds the frame as shown, so the next render only sends
  // differences from it.
  TerminalWriter writer(utf8);
  writer.render(frame);
  return writer;
}

TEST(TerminalWriterTest, FirstRenderClearsAndSendsEveryCell) {
  TerminalWriter writer(false);
  TerminalFrame frame = blankFrame();
  setCell(frame, 80, 25, 'Z', 7);
  const std::string out = writer.render(frame);
  ASSERT_EQ(out.rfind(kFullRedraw, 0), 0u);
  // One positioning per row, 80 characters each, one colour for them all.
  EXPECT_EQ(out.find("\x1b[0;37;40m"), kFullRedraw.size() + std::string("\x1b[1;1H").size());
  // The first colour starts 6 bytes after the redraw and is 10 bytes long, so a search starting 10
  // bytes in skips it; any later "ESC[0;" would be a second colour change.
  EXPECT_EQ(out.find("\x1b[0;", kFullRedraw.size() + 10), std::string::npos);
  // After the last row the cursor goes back to the frame's cursor cell (1,1), then is shown and
  // given style 3.
  EXPECT_NE(out.find("\x1b[25;1H" + std::string(79, ' ') + "Z\x1b[1;1H\x1b[?25h\x1b[3 q"), std::string::npos);
}

TEST(TerminalWriterTest, NothingChangedSendsNothing) {
  const TerminalFrame frame = blankFrame();
  TerminalWriter writer = shownWriter(frame);
  EXPECT_EQ(writer.render(frame), "");
}

struct ChangeCase {
  const char* name;
  void (*change)(TerminalFrame&);
  const char* want;
};

// In each expected output, drawn cells are followed by a move back to the frame's cursor at (1,1).
// Attribute 7 matches the colour the first render left active, so it needs no SGR, while 0x1F or
// 0x4E does.
const ChangeCase kChangeCases[] = {
    {"one cell", [](TerminalFrame& f) { setCell(f, 3, 2, 'X', 7); }, "\x1b[2;3HX\x1b[1;1H"},
    {"a run needs one position", [](TerminalFrame& f) { setCell(f, 3, 2, 'A', 7), setCell(f, 4, 2, 'B', 7); },
     "\x1b[2;3HAB\x1b[1;1H"},
    {"a gap needs a new position",
     [](TerminalFrame& f) { setCell(f, 3, 2, 'A', 7), setCell(f, 5, 2, 'B', 7); },
     "\x1b[2;3HA\x1b[2;5HB\x1b[1;1H"},
    {"colour set once for a run",
     [](TerminalFrame& f) { setCell(f, 3, 2, 'A', 0x1F), setCell(f, 4, 2, 'B', 0x1F); },
     "\x1b[2;3H\x1b[0;97;44mAB\x1b[1;1H"},
    {"colour set again when it changes back",
     [](TerminalFrame& f) { setCell(f, 3, 2, 'A', 0x1F), setCell(f, 4, 2, 'B', 7); },
     "\x1b[2;3H\x1b[0;97;44mA\x1b[0;37;40mB\x1b[1;1H"},
    {"colour change alone redraws the cell", [](TerminalFrame& f) { setCell(f, 1, 1, ' ', 0x4E); },
     "\x1b[1;1H\x1b[0;93;41m \x1b[1;1H"},
    {"cursor move alone", [](TerminalFrame& f) { f.cursorCol = 10, f.cursorRow = 5; }, "\x1b[5;10H"},
    {"cursor hidden", [](TerminalFrame& f) { f.cursor = TerminalCursor::Hidden; }, "\x1b[?25l"},
    {"cursor block", [](TerminalFrame& f) { f.cursor = TerminalCursor::Block; }, "\x1b[?25h\x1b[1 q"},
    {"last column of a row then the next row",
     [](TerminalFrame& f) { setCell(f, 80, 1, 'E', 7), setCell(f, 1, 2, 'F', 7); },
     "\x1b[1;80HE\x1b[2;1HF\x1b[1;1H"},
};

TEST(TerminalWriterTest, OnlyTheChangeIsSent) {
  for (const ChangeCase& c : kChangeCases) {
    SCOPED_TRACE(c.name);
    const TerminalFrame before = blankFrame();
    TerminalWriter writer = shownWriter(before);
    TerminalFrame after = before;
    c.change(after);
    EXPECT_EQ(writer.render(after), c.want);
    // A second render of the same frame must be empty, which shows the writer recorded what it
    // just sent.
    EXPECT_EQ(writer.render(after), "");
  }
}

// The colour 0x1F set by the middle render is still current, so 'B' in the same attribute is sent
// with no new SGR.
TEST(TerminalWriterTest, ColourIsKeptAcrossRenders) {
  TerminalFrame frame = blankFrame();
  TerminalWriter writer = shownWriter(frame);
  setCell(frame, 3, 2, 'A', 0x1F);
  writer.render(frame);
  setCell(frame, 10, 5, 'B', 0x1F);
  EXPECT_EQ(writer.render(frame), "\x1b[5;10HB\x1b[1;1H");
}

// The low nibble is the foreground, bits 4 to 6 the background and bit 7 blink (";5"). PC colour
// numbers swap red and blue against ANSI: 0x74 has foreground 4, which gives 31, and background 7,
// which gives 47. In 0x1F, foreground 15 gives bright 97 and background 1 gives 44.
TEST(TerminalWriterTest, PcColoursToSgr) {
  const struct {
    uint8_t attribute;
    const char* want;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"}, {0x1F, "\x1b[0;97;44m"}, {0x1E, "\x1b[0;93;44m"},
      {0x79, "\x1b[0;94;47m"}, {0x74, "\x1b[0;31;47m"}, {0x08, "\x1b[0;90;40m"},
      {0x62, "\x1b[0;32;43m"}, {0x53, "\x1b[0;36;45m"}, {0x8F, "\x1b[0;97;40;5m"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalWriter::attributeSequence(c.attribute), c.want) << std::hex << int(c.attribute);
  }
}

TEST(TerminalWriterTest, CharactersAsUtf8OrAsciiLookAlikes) {
  const struct {
    bool utf8;
    const char* want;
  } cases[] = {
      {true, "\x1b[1;1H\u2554\u2550\u2591\u2502a\x1b[1;1H"},
      {false, "\x1b[1;1H+=#|a\x1b[1;1H"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8 ? "utf-8" : "ascii");
    const TerminalFrame before = blankFrame();
    TerminalWriter writer = shownWriter(before, c.utf8);
    TerminalFrame after = before;
    // The four high bytes become the Unicode characters in want when utf8 is set, or one ASCII
    // character each otherwise; 'a' is unchanged in both cases.
    const uint8_t text[] = {201, 205, 176, 179, 'a'};
    for (int i = 0; i < 5; ++i) setCell(after, i + 1, 1, text[i], 7);
    EXPECT_EQ(writer.render(after), c.want);
  }
}

TEST(TerminalWriterTest, SmallTerminalShowsWhatFits) {
  TerminalWriter writer(false);
  // Only columns 1 to 4 of rows 1 and 2 are drawn; each row is positioned and sent in full, with
  // 'Q' in its last cell, and the cursor at (3,2) fits, so it is placed and shown.
  writer.setTerminalSize(4, 2);
  TerminalFrame frame = blankFrame();
  setCell(frame, 4, 2, 'Q', 7);
  frame.cursorCol = 3;
  frame.cursorRow = 2;
  EXPECT_EQ(writer.render(frame),
            kFullRedraw + "\x1b[1;1H\x1b[0;37;40m    \x1b[2;1H   Q\x1b[2;3H\x1b[?25h\x1b[3 q");

  // Both cells lie outside the 4 by 2 area, so nothing is sent.
  setCell(frame, 5, 1, 'X', 7);  // beyond the terminal
  setCell(frame, 1, 3, 'Y', 7);
  EXPECT_EQ(writer.render(frame), "");
  frame.cursorCol = 20;  // a cursor beyond the terminal is hidden
  EXPECT_EQ(writer.render(frame), "\x1b[?25l");

  writer.setTerminalSize(80, 25);  // grown: everything again
  EXPECT_EQ(writer.render(frame).rfind(kFullRedraw, 0), 0u);
}

TEST(TerminalWriterTest, RestorePutsBackTheTerminalsOwnLook) {
  // Resets attributes, sets cursor style 0 and shows the cursor.
  EXPECT_STREQ(TerminalWriter::restoreSequence(), "\x1b[0m\x1b[0 q\x1b[?25h");
}

}  // namespace
