/*
 * Table-driven checks of core::replaceExtension and core::extensionOf, where the caller supplies
 * the set of folder separator characters. A dot starts the extension only if it comes after the
 * last separator in that set. With a separator left out of the set, a dot in the folder part
 * counts, so DIR.X/NOEXT with only backslash as separator gives DIR.CDX.
 */
#include <gtest/gtest.h>

#include "core/FileNames.h"

namespace {

TEST(FileNamesTest, ReplaceExtension) {
  struct Case {
    const char* what;
    const char* path;
    const char* separators;
    const char* expected;
  };
  const Case cases[] = {
      {"empty name", "", "\\/", ".CDX"},
      {"plain name", "CD1.DBF", "\\/", "CD1.CDX"},
      {"name without extension", "NOEXT", "\\/", "NOEXT.CDX"},
      {"name ending in a dot", "CD1.", "\\/", "CD1.CDX"},
      {"only the last extension", "A.B.DBF", "\\/", "A.B.CDX"},
      {"folder with backslash", "DISKINFO\\~CD000041.DBF", "\\/", "DISKINFO\\~CD000041.CDX"},
      {"folder with slash", "dir/cd1.dbf", "\\/", "dir/cd1.CDX"},
      {"dot in folder, backslash", "DIR.X\\NOEXT", "\\/", "DIR.X\\NOEXT.CDX"},
      {"dot in folder, slash", "DIR.X/NOEXT", "\\/", "DIR.X/NOEXT.CDX"},
      {"dot in folder, name with extension", "DIR.X/CD1.DBF", "\\/", "DIR.X/CD1.CDX"},
      {"slash not a separator", "DIR.X/NOEXT", "\\", "DIR.CDX"},
      {"backslash not a separator", "DIR.X\\NOEXT", "/", "DIR.CDX"},
      {"no separators at all", "DIR.X\\NOEXT", "", "DIR.CDX"},
      {"trailing separator", "DIR.X\\", "\\/", "DIR.X\\.CDX"},
  };
  for (const Case& c : cases) {
    // The new extension is always appended, even to an empty name or after a trailing separator,
    // and the rest of the path keeps its case.
    EXPECT_EQ(core::replaceExtension(c.path, ".CDX", c.separators), c.expected) << c.what;
  }
}

TEST(FileNamesTest, ExtensionOf) {
  struct Case {
    const char* what;
    const char* path;
    const char* separators;
    const char* expected;
  };
  const Case cases[] = {
      {"empty name", "", "\\/", ""},
      {"plain name", "cd1.dbf", "\\/", "dbf"},
      {"name without extension", "NOEXT", "\\/", ""},
      {"name ending in a dot", "CD1.", "\\/", ""},
      {"only the last extension", "A.B.DBF", "\\/", "DBF"},
      {"dot in folder", "dir.x/NOEXT", "\\/", ""},
      {"dot in folder, backslash", "dir.x\\NOEXT", "\\/", ""},
      {"backslash not a separator", "dir.x\\NOEXT", "/", "x\\NOEXT"},
  };
  for (const Case& c : cases) {
    // extensionOf gives the text after the dot without the dot, and empty when there is no dot or
    // the name ends in one.
    EXPECT_EQ(core::extensionOf(c.path, c.separators), c.expected) << c.what;
  }
}

}  // namespace
