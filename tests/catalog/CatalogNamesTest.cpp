/*
 * Checks the catalog's pure helpers for names and commands. The name helpers build a catalogue
 * file name from a disc number, place it under DISKINFO, give its unfinished "~" form and give the
 * .CDX index path. The others decide which names are plain file names, fill a changer command
 * template and send its output away, and tell which characters are drive letters. Each test runs a
 * table of cases through one helper and tags any failure with its case.
 */
#include <gtest/gtest.h>

#include "catalog/CatalogNames.h"
#include "catalog/ChangerCommand.h"

namespace {

TEST(CatalogNamesTest, Names) {
  const RWLocaleSnapshot locale;
  // The number is zero-padded to six digits: 41 gives "CD000041.DBF", and 999999 fills all six
  // places.
  EXPECT_EQ(catalog::catalogueName(0, locale), "CD000000.DBF");
  EXPECT_EQ(catalog::catalogueName(41, locale), "CD000041.DBF");
  EXPECT_EQ(catalog::catalogueName(999999, locale), "CD999999.DBF");
  EXPECT_EQ(catalog::cataloguePath("CD000041.DBF"), "DISKINFO\\CD000041.DBF");
  EXPECT_EQ(catalog::unfinishedPath("DISKINFO\\CD000041.DBF"), "DISKINFO\\~CD000041.DBF");
  // The extension after the last dot of the file part is replaced with ".CDX". A name without one
  // gets ".CDX" appended, and a dot in a directory such as "DIR.X" is not taken as the extension.
  EXPECT_EQ(catalog::indexPathOf("DISKINFO\\~CD000041.DBF"), "DISKINFO\\~CD000041.CDX");
  EXPECT_EQ(catalog::indexPathOf("DISKINFO\\NOEXT"), "DISKINFO\\NOEXT.CDX");
  EXPECT_EQ(catalog::indexPathOf("DIR.X\\NOEXT"), "DIR.X\\NOEXT.CDX");
}

TEST(CatalogNamesTest, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  // The empty name, ".", "..", a name with either kind of separator and a name with a drive prefix
  // are refused. "..." and a name with a blank pass.
  const Case cases[] = {{"CD000041.DBF", true}, {"ANY NAME", true}, {"...", true},        {"", false},
                        {".", false},           {"..", false},      {"..\\X.DBF", false}, {"A/B", false},
                        {"C:X.DBF", false}};
  for (const Case& c : cases) EXPECT_EQ(catalog::isPlainFileName(c.name), c.plain) << c.name;
  // The string is built with an explicit length of three so the embedded NUL stays in it; such a
  // name is refused.
  EXPECT_FALSE(catalog::isPlainFileName(RWCString("A\0B", 3)));
}

TEST(ChangerCommandTest, TemplateAndRedirection) {
  struct Case {
    const char* commandTemplate;
    char letter;
    int disc;
    const char* line;
  };
  // Only the first upper-case %DRIVE% and %DISKNUM% are filled. " > /dev/null" is appended unless
  // the filled line already holds a ">".
  const Case cases[] = {
      {"SWAPCD %DRIVE%: %DISKNUM%", 'E', 3, "SWAPCD E: 3 > /dev/null"},
      {"SWAP %DRIVE% %DRIVE% %DISKNUM% %DISKNUM%", 'F', 12, "SWAP F %DRIVE% 12 %DISKNUM% > /dev/null"},
      {"swap %drive% %disknum%", 'E', 1, "swap %drive% %disknum% > /dev/null"},
      {"SWAP %DISKNUM%>swap.log", 'E', 250, "SWAP 250>swap.log"},
      {"EJECT", 'E', 2, "EJECT > /dev/null"},
      {"%DRIVE%%DISKNUM%", 'Z', 7, "Z7 > /dev/null"},
  };
  const RWLocaleSnapshot locale;
  for (const Case& c : cases) {
    const RWCString filled = catalog::fillChangerTemplate(c.commandTemplate, c.letter, c.disc, locale);
    EXPECT_EQ(catalog::withOutputDiscarded(filled), c.line) << c.commandTemplate;
  }
}

TEST(ChangerCommandTest, OnlyLettersAreDriveLetters) {
  struct Case {
    unsigned char c;
    const char* what;
    bool letter;
  };
  // Only ASCII A-Z and a-z pass. The neighbours of both ranges, digits, punctuation, control bytes
  // and every byte from 0x80 up are refused.
  const Case cases[] = {
      {'A', "A", true},
      {'E', "E", true},
      {'Z', "Z", true},
      {'a', "a", true},
      {'f', "f", true},
      {'z', "z", true},
      {'@', "@ (just before A)", false},
      {'[', "[ (just after Z)", false},
      {'`', "` (just before a)", false},
      {'{', "{ (just after z)", false},
      {'0', "0", false},
      {'9', "9", false},
      {':', ":", false},
      {' ', "blank", false},
      {'%', "%", false},
      {';', ";", false},
      {'|', "|", false},
      {'&', "&", false},
      {'\0', "NUL", false},
      {0x7F, "DEL", false},
      {0x80, "0x80 (CP437 C cedilla)", false},
      {0x81, "0x81 (CP437 u umlaut)", false},
      {0x8E, "0x8E (CP437 A umlaut)", false},
      {0xA5, "0xA5 (CP437 N tilde)", false},
      {0xC1, "0xC1 (A with 0x80 added)", false},
      {0xE1, "0xE1 (a with 0x80 added, CP437 sharp s)", false},
      {0xFF, "0xFF", false},
  };
  // Each case is kept as unsigned char so bytes above 0x7F can be written as numbers, then cast to
  // the char the helper takes.
  for (const Case& c : cases) EXPECT_EQ(catalog::isDriveLetter(static_cast<char>(c.c)), c.letter) << c.what;
}

}  // namespace
