/*
 * Checks the find command end to end over a data directory that DataFolder builds, comparing the
 * listing and the exit status with the expected ones. The fixture writes two catalogues, the
 * catalogued-disc table that lists them and a changer table. find() runs runFind and cuts each
 * match line down to catalogue name and path. The expected listings put catalogues in disc-table
 * order. Within one catalogue, name matches come in FILENAME key order, which is byte order
 * ("README.TXT", then "ReadMe.Txt", then "readme.txt"), and path matches come in record order.
 * Further tests check the readable and CSV forms and a catalogue of 3000 records.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "DataFolder.h"
#include "FindCommand.h"

namespace {

// Two catalogues, listed in the catalogued-disc table in the order
// CD000002, CD000001; CD000001 was last seen in E: Disk 3 (and, in a later
// changer record, in F:; an earlier record that names it is deleted).
class FindCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Record numbers follow this list, so README.TXT is record 1, readme.txt record 3 and
    // ReadMe.Txt record 4. A path search therefore lists them in that order, while a name search
    // lists them by key. GONE.TXT is written and then deleted, so it never appears.
    folder_.writeCatalogue(
        "CD000001.DBF",
        {
            {"README.TXT", "\\", "1234", "19940315"},
            {"README.TX", "\\DOCS\\", "10", "19950101"},
            {"readme.txt", "\\LOWER\\", "5", "20000101"},
            {"ReadMe.Txt", "\\MIXED\\", "6", ""},
            {"SETUP.EXE", "\\", "********", "19990101"},
            {"SETUP", "\\DISK1\\", "100", "19990102"},
            {"VERYLONGNAME.TXT", "\\LONG\\", "7", "20010101"},
            {"VERYLONGNAM", "\\LONG\\", "8", "20010102"},
            {"MY FILE.TXT", "\\DOCS\\MANUALS\\", "9391", "20120901"},
            {"DATA0001.DAT", "\\DATA\\", "1", "20020202"},
            {"DATA001.DAT", "\\DATA\\", "2", "20020202"},
            {"DATA0012.DAT", "\\DATA\\", "3", "20020202"},
            {"LETTER.DOC", "\\DOCS\\", "4", "20030303"},
            {"LETTER.DOCX", "\\DOCS\\", "5", "20030303"},
            {"CAF\x90.TXT", "\\DOCS\\", "6", "20040404"},
            {"DEEP.TXT", "\\THIS\\PATH\\IS\\LONGER\\THAN\\FORTY\\FIVE\\CHARACTERS\\", "11", "20050505"},
            {"GONE.TXT", "\\", "1", "", true},  // deleted: never found
        });
    // CD000002 repeats README.TXT under another path, so one name is found on both discs and
    // CD000002's copy comes first.
    folder_.writeCatalogue("CD000002.DBF", {
                                               {"README.TXT", "\\DATA\\", "1609", "20140416"},
                                               {"SETUP.INI", "\\", "10", "20140416"},
                                               {"caf\x82.txt", "\\", "12", "20140416"},
                                           });
    // Listing CD000002 before CD000001, against name order, lets the expected listings show that
    // catalogues are searched in table order.
    folder_.writeDiscTable({"CD000002.DBF", "CD000001.DBF"});
    // D is written deleted and G names no catalogue; the readable listing expects CD000001 to show
    // as E: Disk 3.
    folder_.writeChangerTable(
        {{"D", 1, "CD000001.DBF", true}, {"E", 3, "CD000001.DBF"}, {"F", 0, "CD000001.DBF"}, {"G", 0, ""}});
  }

  // Runs the search; gives "catalogue path" per match, one a line.
  std::string find(const std::string& pattern, bool exactCase = false, bool byPath = false) {
    FindOptions options;
    options.pattern = pattern;
    options.exactCase = exactCase;
    options.matchPath = byPath;
    options.dataDirectory = folder_.root();
    std::ostringstream out, err;
    // With Utf8, names stored with bytes above 0x7F are expected back as multi-byte sequences.
    status_ = runFind(options, out, err, MatchWriter::Charset::Utf8);
    err_ = err.str();
    std::istringstream lines(out.str());
    std::string line, found;
    // The first line is the column header and is dropped.
    std::getline(lines, line);  // header
    // The header's columns are 13, 16, 5 and 11 characters wide, so the path starts at offset 13 +
    // 16 + 5 + 11 = 45.
    constexpr size_t kPathColumn = 45;
    // Only lines starting with "CD" are kept, which drops the closing "N matches on M discs" line.
    // Each kept line becomes the 12-character catalogue name, a blank, and everything from the
    // path column on.
    while (std::getline(lines, line))
      if (line.size() > kPathColumn && line.compare(0, 2, "CD") == 0)
        found += line.substr(0, 12) + " " + line.substr(kPathColumn) + "\n";
    return found;
  }

  // gtest builds a new fixture for each TEST_F, so every test gets its own temporary folder.
  DataFolder folder_;
  int status_ = -1;
  std::string err_;
};

// One search: the pattern, its two flags, and the reduced listing expected, which is empty when
// nothing should match.
struct PatternCase {
  const char* pattern;
  bool exactCase;
  bool byPath;
  const char* want;
};

// Names are matched whole: "README.TX" misses README.TXT, and "README.TX?" misses README.TX.
// Patterns meet the stored 12-character name, so "VERYLONGNAME.TXT" finds VERYLONGNAME. The blank
// in "MY FILE.TXT" counts. By path, "*" crosses backslashes and forward slashes match backslashes.
// The long DEEP.TXT path appears cut with "..." both in the listing and where a path pattern
// matches it.
const PatternCase kPatternCases[] = {
    {"README.TXT", false, false,
     "CD000002.DBF \\DATA\\README.TXT\n"
     "CD000001.DBF \\README.TXT\n"
     "CD000001.DBF \\MIXED\\ReadMe.Txt\n"
     "CD000001.DBF \\LOWER\\readme.txt\n"},
    {"README.TXT", true, false, "CD000002.DBF \\DATA\\README.TXT\nCD000001.DBF \\README.TXT\n"},
    {"readme.txt", true, false, "CD000001.DBF \\LOWER\\readme.txt\n"},
    {"README.TX", false, false, "CD000001.DBF \\DOCS\\README.TX\n"},  // a name that is a prefix of another
    {"README.TX?", false, false,
     "CD000002.DBF \\DATA\\README.TXT\n"
     "CD000001.DBF \\README.TXT\n"
     "CD000001.DBF \\MIXED\\ReadMe.Txt\n"
     "CD000001.DBF \\LOWER\\readme.txt\n"},
    {"?EADME.TX", false, false, "CD000001.DBF \\DOCS\\README.TX\n"},
    {"*.TXT", false, false,
     "CD000002.DBF \\DATA\\README.TXT\n"
     "CD000002.DBF \\caf\xC3\xA9.txt\n"
     "CD000001.DBF \\DOCS\\CAF\xC3\x89.TXT\n"
     "CD000001.DBF \\THIS\\PATH\\IS\\LONGER\\THAN\\FORTY\\FIVE\\CHARACTE...\\DEEP.TXT\n"
     "CD000001.DBF \\DOCS\\MANUALS\\MY FILE.TXT\n"
     "CD000001.DBF \\README.TXT\n"
     "CD000001.DBF \\MIXED\\ReadMe.Txt\n"
     "CD000001.DBF \\LOWER\\readme.txt\n"},
    {"DATA00??.DAT", false, false, "CD000001.DBF \\DATA\\DATA0001.DAT\nCD000001.DBF \\DATA\\DATA0012.DAT\n"},
    {"DATA0*.DAT", false, false,
     "CD000001.DBF \\DATA\\DATA0001.DAT\nCD000001.DBF \\DATA\\DATA001.DAT\nCD000001.DBF "
     "\\DATA\\DATA0012.DAT\n"},
    {"SETUP*", false, false,
     "CD000002.DBF \\SETUP.INI\nCD000001.DBF \\DISK1\\SETUP\nCD000001.DBF \\SETUP.EXE\n"},
    {"?ETUP*", false, false,
     "CD000002.DBF \\SETUP.INI\nCD000001.DBF \\DISK1\\SETUP\nCD000001.DBF \\SETUP.EXE\n"},
    {"SETUP", false, false, "CD000001.DBF \\DISK1\\SETUP\n"},
    {"setup.e?e", false, false, "CD000001.DBF \\SETUP.EXE\n"},
    {"S*P", false, false, "CD000001.DBF \\DISK1\\SETUP\n"},
    {"*.DOC", false, false, "CD000001.DBF \\DOCS\\LETTER.DOC\n"},
    {"LETTER.DOC*", false, false, "CD000001.DBF \\DOCS\\LETTER.DOC\nCD000001.DBF \\DOCS\\LETTER.DOCX\n"},
    {"??????.DOC", false, false, "CD000001.DBF \\DOCS\\LETTER.DOC\n"},
    {"VERYLONGNAME.TXT", false, false, "CD000001.DBF \\LONG\\VERYLONGNAME\n"},  // stored cut to 12
    {"verylongname.txt", false, false, "CD000001.DBF \\LONG\\VERYLONGNAME\n"},
    {"VERYLONGNAM", false, false, "CD000001.DBF \\LONG\\VERYLONGNAM\n"},
    {"VERYLONGNAM*", false, false, "CD000001.DBF \\LONG\\VERYLONGNAM\nCD000001.DBF \\LONG\\VERYLONGNAME\n"},
    {"MY FILE.TXT", false, false, "CD000001.DBF \\DOCS\\MANUALS\\MY FILE.TXT\n"},  // a blank inside
    {"MY*", false, false, "CD000001.DBF \\DOCS\\MANUALS\\MY FILE.TXT\n"},
    {"MYFILE.TXT", false, false, ""},
    {"caf\xC3\xA9.txt", false, false,
     "CD000002.DBF \\caf\xC3\xA9.txt\nCD000001.DBF \\DOCS\\CAF\xC3\x89.TXT\n"},
    {"CAF\xC3\x89.TXT", true, false, "CD000001.DBF \\DOCS\\CAF\xC3\x89.TXT\n"},
    {"NOSUCH*", false, false, ""},
    {"\\DOCS\\*", false, true,
     "CD000001.DBF \\DOCS\\README.TX\n"
     "CD000001.DBF \\DOCS\\MANUALS\\MY FILE.TXT\n"
     "CD000001.DBF \\DOCS\\LETTER.DOC\n"
     "CD000001.DBF \\DOCS\\LETTER.DOCX\n"
     "CD000001.DBF \\DOCS\\CAF\xC3\x89.TXT\n"},
    {"/docs/manuals/*", false, true, "CD000001.DBF \\DOCS\\MANUALS\\MY FILE.TXT\n"},
    {"*\\README.TXT", false, true,
     "CD000002.DBF \\DATA\\README.TXT\n"
     "CD000001.DBF \\README.TXT\n"
     "CD000001.DBF \\LOWER\\readme.txt\n"
     "CD000001.DBF \\MIXED\\ReadMe.Txt\n"},
    {"*\\README.TXT", true, true, "CD000002.DBF \\DATA\\README.TXT\nCD000001.DBF \\README.TXT\n"},
    {"*CHARACTE...\\DEEP.TXT", false, true,
     "CD000001.DBF \\THIS\\PATH\\IS\\LONGER\\THAN\\FORTY\\FIVE\\CHARACTE...\\DEEP.TXT\n"},
    {"README.TXT", false, true, ""},  // by path, the name alone is not enough
};

TEST_F(FindCommandTest, PatternsFindTheirFilesInCatalogueAndTagOrder) {
  for (const PatternCase& c : kPatternCases) {
    // Names the failing case in each message.
    const std::string row = std::string("pattern \"") + c.pattern + "\"" +
                            (c.exactCase ? " exact case" : "") + (c.byPath ? " by path" : "");
    EXPECT_EQ(find(c.pattern, c.exactCase, c.byPath), c.want) << row;
    // A non-empty expectation means kFindMatched, an empty one kFindNoMatch.
    EXPECT_EQ(status_, *c.want ? kFindMatched : kFindNoMatch) << row;
    EXPECT_EQ(err_, "") << row;
  }
}

TEST_F(FindCommandTest, EveryFileMatchesAStar) {
  const std::string all = find("*");
  // 19 is the 16 live records of CD000001 (17 written, less the deleted GONE.TXT) plus the 3 of
  // CD000002.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 19);
  // "*.*" also matches names without a dot, such as SETUP and VERYLONGNAME.
  EXPECT_EQ(find("*.*"), all);
}

TEST_F(FindCommandTest, ReadableFormShowsWhereEachDiscWasLastSeen) {
  FindOptions options;
  // Case is ignored, so all three spellings of README.TXT match, but README.TX does not.
  options.pattern = "re*.txt";
  options.dataDirectory = folder_.root();
  std::ostringstream out, err;
  // Ascii suffices here because no matching name holds a byte above 0x7F.
  EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Ascii), kFindMatched);
  // Dates stored as YYYYMMDD show as YYYY-MM-DD and an empty date stays blank. Sizes are
  // right-aligned. CD000002, which no changer record names, shows "-" under Seen.
  EXPECT_EQ(out.str(),
            "Catalogue    Seen            Size Date       Path and name\n"
            "CD000002.DBF -               1609 2014-04-16 \\DATA\\README.TXT\n"
            "CD000001.DBF E: Disk 3       1234 1994-03-15 \\README.TXT\n"
            "CD000001.DBF E: Disk 3          6            \\MIXED\\ReadMe.Txt\n"
            "CD000001.DBF E: Disk 3          5 2000-01-01 \\LOWER\\readme.txt\n"
            "4 matches on 2 discs\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(FindCommandTest, SizeOverflowKeepsItsStars) {
  FindOptions options;
  options.pattern = "SETUP.EXE";
  options.csv = true;
  options.dataDirectory = folder_.root();
  std::ostringstream out, err;
  EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Utf8), kFindMatched);
  // The eight stars stored in SIZE are printed as they are. CSV rows end with CR LF, and the label
  // column is left empty.
  EXPECT_EQ(
      out.str(),
      "catalogue,drive,disc,file,size,date,label\r\nCD000001.DBF,E,3,\\SETUP.EXE,********,1999-01-01,\r\n");
}

TEST(FindCsvTest, NamesWithCommasAndQuotesAreQuoted) {
  DataFolder folder;
  // Tag order is "A,B.TXT", "PLAIN.TXT", then "SAY ...", and that is the order of the expected
  // rows.
  folder.writeCatalogue("CD000007.DBF", {
                                            {"A,B.TXT", "\\X,Y\\", "1", "20200101"},
                                            {"SAY \"HI\".TXT", "\\", "2", ""},
                                            {"PLAIN.TXT", "\\", "3", "20200102"},
                                        });
  folder.writeDiscTable({"CD000007.DBF"});
  folder.writeChangerTable({{"Z", 0, "CD000007.DBF"}});
  FindOptions options;
  options.pattern = "*";
  options.csv = true;
  options.dataDirectory = folder.root();
  std::ostringstream out, err;
  EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Ascii), kFindMatched);
  // A file column containing a comma or a quote is wrapped in quotes, with each inner quote
  // doubled. The file column is path plus name, and the undated row leaves its date empty.
  EXPECT_EQ(out.str(),
            "catalogue,drive,disc,file,size,date,label\r\n"
            "CD000007.DBF,Z,0,\"\\X,Y\\A,B.TXT\",1,2020-01-01,\r\n"
            "CD000007.DBF,Z,0,\\PLAIN.TXT,3,2020-01-02,\r\n"
            "CD000007.DBF,Z,0,\"\\SAY \"\"HI\"\".TXT\",2,,\r\n");
}

}  // namespace

namespace {

// More records than one read takes, with matches close together and far
// apart: every match must still come with its own record.
TEST(FindLargeCatalogueTest, RecordsReadInRunsStayWithTheirKeys) {
  DataFolder folder;
  std::vector<CatalogueRow> rows;
  char name[16], path[16];
  // Counting i down makes record 1 hold F2999 and record 3000 hold F0000. Key order and record
  // order then run opposite, so a key paired with the wrong record would show in the output.
  for (int i = 2999; i >= 0; --i) {  // record order opposite to key order
    std::snprintf(name, sizeof name, "F%04d.DAT", i);
    std::snprintf(path, sizeof path, "\\D%04d\\", i);
    rows.push_back({name, path, std::to_string(i), ""});
  }
  folder.writeCatalogue("CD000001.DBF", rows);
  folder.writeDiscTable({"CD000001.DBF"});
  // With an empty changer table, drive and disc stay empty in every row.
  folder.writeChangerTable({});
  struct Case {
    const char* pattern;
    bool byPath;
    int from, to, step;  // the numbers i expected, in output order
  };
  const Case cases[] = {
      {"F??00.DAT", false, 0, 2900, 100},
      {"F1*", false, 1000, 1999, 1},
      {"*7.DAT", false, 7, 2997, 10},
      {"\\D2*", true, 2999, 2000, -1},
  };
  for (const Case& c : cases) {
    FindOptions options;
    options.pattern = c.pattern;
    options.matchPath = c.byPath;
    options.csv = true;
    options.dataDirectory = folder.root();
    std::ostringstream out, err, want;
    EXPECT_EQ(runFind(options, out, err, MatchWriter::Charset::Utf8), kFindMatched) << c.pattern;
    want << "catalogue,drive,disc,file,size,date,label\r\n";
    // Each expected row is rebuilt as it was written: path then name in the file column, and i as
    // the size.
    for (int i = c.from; c.step > 0 ? i <= c.to : i >= c.to; i += c.step) {
      std::snprintf(name, sizeof name, "F%04d.DAT", i);
      std::snprintf(path, sizeof path, "\\D%04d\\", i);
      want << "CD000001.DBF,,," << path << name << "," << i << ",,\r\n";
    }
    EXPECT_EQ(out.str(), want.str()) << c.pattern;
    EXPECT_EQ(err.str(), "") << c.pattern;
  }
}

}  // namespace
