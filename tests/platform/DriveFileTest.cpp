// The drive file CTL/DRIVES: what each kind of line means, which lines are
// problems (named with their line number), and one line rewritten with every
// other line kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/DriveFile.h"

namespace {

// Puts the source in brackets so an empty source ("[]") differs from a letter with no line
// ("none").
std::string sourceText(const DriveFile& file, char letter) {
  const std::optional<std::string>& source = file.source(letter);
  return source ? "[" + *source + "]" : "none";
}

}  // namespace

TEST(DriveFileTest, LinesGiveSourcesAndFolders) {
  // Blank lines, an indented comment, blanks around the letter and "=", a CR LF ending, an "="
  // inside the source, an empty source, an images line and a last line with no line feed must all
  // parse without problems.
  const DriveFile file = parseDriveFile(
      "# drives of the office\n"
      "\n"
      "   # an indented comment\n"
      "E=/dev/sr0\n"
      "f = /srv/isos/disc 03.iso  \r\n"
      "G=/media/me/A=B\n"
      "H=\n"
      "F images = /srv/isos\n"
      "\t\n"
      "Z=/last/line/without/line/feed");
  // The message calls front() only when the check fails, so front() never runs on an empty list.
  EXPECT_TRUE(file.problems.empty()) << file.problems.front();
  EXPECT_EQ(sourceText(file, 'E'), "[/dev/sr0]");
  // The lower-case letter finds the same line as the upper-case one.
  EXPECT_EQ(sourceText(file, 'e'), "[/dev/sr0]");
  EXPECT_EQ(sourceText(file, 'F'), "[/srv/isos/disc 03.iso]");
  EXPECT_EQ(sourceText(file, 'G'), "[/media/me/A=B]");
  EXPECT_EQ(sourceText(file, 'H'), "[]");
  EXPECT_EQ(sourceText(file, 'Z'), "[/last/line/without/line/feed]");
  EXPECT_EQ(sourceText(file, 'D'), "none");
  EXPECT_EQ(sourceText(file, '1'), "none");
  // A "LETTER images" line sets the drive's image folder apart from its source, and E has only a
  // source line.
  ASSERT_TRUE(file.imageFolder('F').has_value());
  EXPECT_EQ(*file.imageFolder('F'), "/srv/isos");
  EXPECT_FALSE(file.imageFolder('E').has_value());
}

TEST(DriveFileTest, BadLinesAreNamedByNumberAndNotUsed) {
  struct Case {
    const char* line;
    const char* problem;  // empty: the line is fine
  };
  const std::vector<Case> cases = {
      {"E /dev/sr0", "line 2: no \"=\"; a drive line is LETTER=SOURCE"},
      {"=/dev/sr0", "line 2: \"\" is not a drive letter A to Z (or LETTER images)"},
      {"EF=/dev/sr0", "line 2: \"EF\" is not a drive letter A to Z (or LETTER images)"},
      {"1=/dev/sr0", "line 2: \"1\" is not a drive letter A to Z (or LETTER images)"},
      {"E:=/dev/sr0", "line 2: \"E:\" is not a drive letter A to Z (or LETTER images)"},
      {"E pictures=/x", "line 2: \"E pictures\" is not a drive letter A to Z (or LETTER images)"},
      {"Eimages=/x", "line 2: \"Eimages\" is not a drive letter A to Z (or LETTER images)"},
      {"e=/second", "line 2: E is given already on line 1; this line is not used"},
      {"E images=/x", ""},
      {"# E=/commented", ""},
  };
  for (const Case& c : cases) {
    const DriveFile file = parseDriveFile(std::string("E=/first\n") + c.line + "\nF=/after\n");
    if (*c.problem) {
      ASSERT_EQ(file.problems.size(), 1u) << c.line;
      EXPECT_EQ(file.problems[0], c.problem) << c.line;
    } else {
      EXPECT_TRUE(file.problems.empty()) << c.line;
    }
    EXPECT_EQ(sourceText(file, 'E'), "[/first]") << c.line;
    EXPECT_EQ(sourceText(file, 'F'), "[/after]") << c.line;
  }
}

TEST(DriveFileTest, RewritingOneLineKeepsTheOthers) {
  // F has both an images line and a source line, and the flag picks which one is rewritten.
  const std::string text = "# mine\nE=/old\n\nF images=/isos\nF=/isos/a.iso\n";
  EXPECT_EQ(withDriveLine(text, 'e', false, "/dev/sr1"),
            "# mine\nE=/dev/sr1\n\nF images=/isos\nF=/isos/a.iso\n");
  EXPECT_EQ(withDriveLine(text, 'F', false, "/isos/b.iso"),
            "# mine\nE=/old\n\nF images=/isos\nF=/isos/b.iso\n");
  EXPECT_EQ(withDriveLine(text, 'F', true, "/other"), "# mine\nE=/old\n\nF images=/other\nF=/isos/a.iso\n");
  // A letter with no line gets a new line at the end, even when the source is empty.
  EXPECT_EQ(withDriveLine(text, 'G', false, ""), text + "G=\n");
  // A text that does not end in a line feed gets one before the added line.
  EXPECT_EQ(withDriveLine("E=/x", 'F', false, "/y"), "E=/x\nF=/y\n");
  EXPECT_EQ(withDriveLine("", 'F', false, "/y"), "F=/y\n");
  // A commented line for the drive stays a comment.
  EXPECT_EQ(withDriveLine("# E=/was\n", 'E', false, "/now"), "# E=/was\nE=/now\n");
  // What is written reads back.
  const DriveFile again = parseDriveFile(withDriveLine(kDriveFileHeader, 'H', true, "/srv/my isos"));
  EXPECT_TRUE(again.problems.empty());
  EXPECT_EQ(*again.imageFolder('H'), "/srv/my isos");
}
