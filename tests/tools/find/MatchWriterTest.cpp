/*
 * Feeds FoundFile records to MatchWriter and compares the exact text written. The readable form
 * prints a title line, aligned columns and, from finish, a count line, and it converts code page
 * 437 bytes to the chosen terminal charset. The CSV form writes a header and CRLF line ends,
 * quotes fields holding commas or quotes, and the case here shows UTF-8 output under the Ascii
 * charset. dateText is checked on its own for stored dates of several shapes.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "MatchWriter.h"

namespace {

// Builds one match; label defaults to empty. Drive 0 and disc 0 act as "not known" in the expected
// output below.
FoundFile file(const char* catalogue, char drive, long disc, const char* path, const char* size,
               const char* date, const char* label = "") {
  return FoundFile{catalogue, drive, disc, path, size, date, label};
}

// The expected text shows the rules: drive 0 prints "-"; disc 0 drops "Disk n"; sizes are
// right-aligned after trimming their stored blanks; a blank date leaves the column empty; a label
// follows the path after two spaces in brackets, converted like the path; finish(4, 3) gives "4
// matches on 3 discs".
TEST(MatchWriterTest, ReadableLinesAlignAndEndWithTheCount) {
  std::ostringstream out;
  MatchWriter writer(out, MatchWriter::Form::Readable, MatchWriter::Charset::Utf8);
  writer.begin();
  writer.write(file("CD000041.DBF", 'E', 3, "\\DOCS\\README.TXT", "    1234", "19940315"));
  writer.write(file("CD000042.DBF", 0, 0, "\\BIG.ISO", "********", "        "));
  writer.write(file("CD000100.DBF", 'F', 0, "\\A", "       0", "20010102"));
  writer.write(file("CD000101.DBF", 'K', 7, "\\B", "       9", "20010102", "OFFICE \x82T\x90"));
  writer.finish(4, 3);
  EXPECT_EQ(out.str(),
            "Catalogue    Seen            Size Date       Path and name\n"
            "CD000041.DBF E: Disk 3       1234 1994-03-15 \\DOCS\\README.TXT\n"
            "CD000042.DBF -           ********            \\BIG.ISO\n"
            "CD000100.DBF F:                 0 2001-01-02 \\A\n"
            "CD000101.DBF K: Disk 7          9 2001-01-02 \\B  [OFFICE \xC3\xA9T\xC3\x89]\n"
            "4 matches on 3 discs\n");
}

// finish with no begin and no writes prints only the count line, here in its singular words.
TEST(MatchWriterTest, CountSingular) {
  std::ostringstream out;
  MatchWriter(out, MatchWriter::Form::Readable, MatchWriter::Charset::Utf8).finish(1, 1);
  EXPECT_EQ(out.str(), "1 match on 1 disc\n");
}

TEST(MatchWriterTest, ReadableFormUsesTheTerminalsCharacters) {
  // 0x82 is e acute, 0xB3 a box line, 0x01 a control byte shown as a smiley.
  const char* path = "\\CAF\x82\xB3\x01.TXT";
  std::ostringstream utf8, ascii;
  MatchWriter(utf8, MatchWriter::Form::Readable, MatchWriter::Charset::Utf8)
      .write(file("CD000001.DBF", 0, 0, path, "1", ""));
  MatchWriter(ascii, MatchWriter::Form::Readable, MatchWriter::Charset::Ascii)
      .write(file("CD000001.DBF", 0, 0, path, "1", ""));
  // With drive 0 and an empty date, the line up to the path is only padding and the size.
  const std::string lead = "CD000001.DBF -                  1            ";
  EXPECT_EQ(utf8.str(), lead + "\\CAF\xC3\xA9\xE2\x94\x82\xE2\x98\xBA.TXT\n");
  // In the Ascii charset, e acute falls back to "e", the box line to "|" and the smiley to "*".
  EXPECT_EQ(ascii.str(), lead + "\\CAFe|*.TXT\n");
}

// Drive 0 empties both the drive and disc fields. Drive E with disc 0 writes "0". A field is
// quoted only when it holds a comma or quote, with inner quotes doubled: "MY, \"DISC\"" becomes
// "\"MY, \"\"DISC\"\"\"".
TEST(MatchWriterTest, CsvQuotesCommasAndQuotes) {
  std::ostringstream out;
  MatchWriter writer(out, MatchWriter::Form::Csv, MatchWriter::Charset::Ascii);  // CSV ignores the charset
  writer.begin();
  writer.write(file("CD000041.DBF", 'E', 3, "\\DOCS\\A,B.TXT", "    1234", "19940315"));
  writer.write(file("CD000041.DBF", 'E', 0, "\\SAY \"HI\".TXT", "********", "        "));
  writer.write(file("CD000042.DBF", 0, 0, "\\\"A\",\"B\"", "      12", "20000229"));
  writer.write(file("CD000042.DBF", 0, 0, "\\CAF\x82.TXT", "1", ""));
  writer.write(file("CD000043.DBF", 'K', 2, "\\X", "1", "", "MY, \"DISC\""));
  writer.finish(5, 3);
  EXPECT_EQ(out.str(),
            "catalogue,drive,disc,file,size,date,label\r\n"
            "CD000041.DBF,E,3,\"\\DOCS\\A,B.TXT\",1234,1994-03-15,\r\n"
            "CD000041.DBF,E,0,\"\\SAY \"\"HI\"\".TXT\",********,,\r\n"
            "CD000042.DBF,,,\"\\\"\"A\"\",\"\"B\"\"\",12,2000-02-29,\r\n"
            "CD000042.DBF,,,\\CAF\xC3\xA9.TXT,1,,\r\n"
            "CD000043.DBF,K,2,\\X,1,,\"MY, \"\"DISC\"\"\"\r\n");
}

struct DateCase {
  const char* stored;
  const char* want;
};

// Only "19940315" gains dashes here. A short or non-digit value comes back as stored, less
// trailing blanks, and an all-blank date becomes empty.
TEST(MatchWriterTest, DatesAsStoredTextAllows) {
  const DateCase cases[] = {
      {"19940315", "1994-03-15"}, {"        ", ""},         {"", ""},
      {"1994031 ", "1994031"},    {"ABCDEFGH", "ABCDEFGH"},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(MatchWriter::dateText(c.stored), c.want) << "[" << c.stored << "]";
}

}  // namespace
