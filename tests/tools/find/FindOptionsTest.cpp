/*
 * Checks parseFindOptions against tables of argument lists. For each list it expects to be
 * accepted, it compares the pattern, the three flags and the data directory. For each list it
 * expects to be refused, it only demands a non-empty error. Separate tests show that --help and
 * --version need no pattern, and that --count refuses to be combined with --csv or --disc.
 */
#include <gtest/gtest.h>

#include "FindOptions.h"

namespace {

// One row of the table. When ok is false, the fields after it are never compared, so values such
// as "A" in refused rows go unchecked.
struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  const char* pattern;
  bool exactCase, matchPath, csv;
  const char* dir;
};

// Accepted forms: short flags bundled as "-cp"; an option value attached ("-d/data",
// "--dir=/data") or given as the next word; options after the pattern; "--" turning a leading-dash
// word into the pattern; a lone "-" as a pattern. Refused: no pattern, two patterns, an empty
// pattern, an unknown option, -d with no value, and an empty --dir= value.
const OptionCase kCases[] = {
    {{"README.TXT"}, true, "README.TXT", false, false, false, ""},
    {{"-c", "*.DOC"}, true, "*.DOC", true, false, false, ""},
    {{"--case", "--path", "--csv", "X"}, true, "X", true, true, true, ""},
    {{"-cp", "X"}, true, "X", true, true, false, ""},
    {{"X", "-p"}, true, "X", false, true, false, ""},
    {{"-d", "/data", "X"}, true, "X", false, false, false, "/data"},
    {{"-d/data", "X"}, true, "X", false, false, false, "/data"},
    {{"--dir=/data", "X"}, true, "X", false, false, false, "/data"},
    {{"--dir", "/data", "X"}, true, "X", false, false, false, "/data"},
    {{"--", "-README-"}, true, "-README-", false, false, false, ""},
    {{"-"}, true, "-", false, false, false, ""},
    {{}, false, "", false, false, false, ""},
    {{"A", "B"}, false, "A", false, false, false, ""},
    {{""}, false, "", false, false, false, ""},
    {{"-x", "A"}, false, "", false, false, false, ""},
    {{"--colour", "A"}, false, "", false, false, false, ""},
    {{"A", "-d"}, false, "A", false, false, false, ""},
    {{"--dir=", "A"}, false, "", false, false, false, ""},
};

TEST(FindOptionsTest, ReadsTheCommandLine) {
  for (const OptionCase& c : kCases) {
    std::string row;
    // Labels failure messages with the arguments, e.g. {"-d", "/data", "X"} gives
    // "[-d][/data][X]". The brackets keep an empty argument visible as "[]".
    for (const std::string& a : c.args) row += "[" + a + "]";
    FindOptionsResult r = parseFindOptions(c.args);
    // ASSERT rather than EXPECT: a wrong ok ends the test, because the option fields would mean
    // nothing after it.
    ASSERT_EQ(r.ok, c.ok) << row << " error: " << r.error;
    if (!c.ok) {
      EXPECT_FALSE(r.error.empty()) << row;
      continue;
    }
    EXPECT_EQ(r.options.pattern, c.pattern) << row;
    EXPECT_EQ(r.options.exactCase, c.exactCase) << row;
    EXPECT_EQ(r.options.matchPath, c.matchPath) << row;
    EXPECT_EQ(r.options.csv, c.csv) << row;
    EXPECT_EQ(r.options.dataDirectory, c.dir) << row;
  }
}

TEST(FindOptionsTest, HelpNeedsNoPattern) {
  FindOptionsResult r = parseFindOptions({"--help"});
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.options.help);
  EXPECT_TRUE(parseFindOptions({"-h"}).options.help);
}

// The rows show that "-V" is not accepted. They also show that an unknown option still fails after
// --version, even though version is already set.
TEST(FindOptionsTest, VersionNeedsNoPatternButAnUnknownOptionStillFails) {
  struct Case {
    std::vector<std::string> args;
    bool ok, version;
  };
  const Case cases[] = {
      {{"--version"}, true, true},
      {{"X", "--version"}, true, true},
      {{"--version", "A", "B"}, true, true},  // no pattern rule once the version is asked
      {{"--", "--version"}, true, false},     // a pattern after "--"
      {{"-V"}, false, false},
      {{"--version", "--colour"}, false, true},
  };
  for (const Case& c : cases) {
    std::string row;
    for (const std::string& a : c.args) row += "[" + a + "]";
    FindOptionsResult r = parseFindOptions(c.args);
    EXPECT_EQ(r.ok, c.ok) << row << " error: " << r.error;
    EXPECT_EQ(r.options.version, c.version) << row;
  }
}

// The checks compare the exact error text, so changing either message breaks this test.
TEST(FindOptionsTest, CountStandsAloneFromCsvAndDisc) {
  EXPECT_TRUE(parseFindOptions({"--count", "X"}).options.count);
  EXPECT_EQ(parseFindOptions({"--count", "--csv", "X"}).error, "--count and --csv cannot be given together");
  EXPECT_EQ(parseFindOptions({"--disc", "CD000001.DBF", "--count"}).error,
            "--count and --disc cannot be given together");
}

}  // namespace
