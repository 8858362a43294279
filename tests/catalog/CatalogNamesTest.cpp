#include <gtest/gtest.h>

#include "catalog/CatalogNames.h"
#include "catalog/ChangerCommand.h"

namespace {

TEST(CatalogNamesTest, Names) {
  const RWLocaleSnapshot locale;
  EXPECT_EQ(catalog::catalogueName(0, locale), "CD000000.DBF");
  EXPECT_EQ(catalog::catalogueName(41, locale), "CD000041.DBF");
  EXPECT_EQ(catalog::catalogueName(999999, locale), "CD999999.DBF");
  EXPECT_EQ(catalog::cataloguePath("CD000041.DBF"), "DISKINFO\\CD000041.DBF");
  EXPECT_EQ(catalog::unfinishedPath("DISKINFO\\CD000041.DBF"), "DISKINFO\\~CD000041.DBF");
  EXPECT_EQ(catalog::indexPathOf("DISKINFO\\~CD000041.DBF"), "DISKINFO\\~CD000041.CDX");
  EXPECT_EQ(catalog::indexPathOf("DISKINFO\\NOEXT"), "DISKINFO\\NOEXT.CDX");
  EXPECT_EQ(catalog::indexPathOf("DIR.X\\NOEXT"), "DIR.X\\NOEXT.CDX");
}

TEST(CatalogNamesTest, PlainFileNames) {
  struct Case {
    const char* name;
    bool plain;
  };
  const Case cases[] = {{"CD000041.DBF", true}, {"ANY NAME", true}, {"...", true},        {"", false},
                        {".", false},           {"..", false},      {"..\\X.DBF", false}, {"A/B", false},
                        {"C:X.DBF", false}};
  for (const Case& c : cases) EXPECT_EQ(catalog::isPlainFileName(c.name), c.plain) << c.name;
  EXPECT_FALSE(catalog::isPlainFileName(RWCString("A\0B", 3)));
}

TEST(ChangerCommandTest, TemplateAndRedirection) {
  struct Case {
    const char* commandTemplate;
    char letter;
    int disc;
    const char* line;
  };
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
  for (int c = 0; c < 256; ++c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(catalog::isDriveLetter(static_cast<char>(c)), letter) << c;
  }
}

}  // namespace
