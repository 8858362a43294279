// korvett: its command line, the tables it makes, and its refusals (a
// command longer than the field, a data directory or CTL that is a file, a
// table that exists already), each through the parser and the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ControlTables.h"
#include "KorvettOptions.h"
#include "TempFolder.h"
#include "catalog/layout/TableLayouts.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A file that cannot be opened yields an empty string rather than
// an error.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit status of korvett run with `arguments` (already quoted for sh).
int runKorvett(const std::string& arguments) {
  // All output is discarded, so these tests judge korvett only by its exit status and the files it
  // leaves.
  const std::string command = std::string(KORVETT_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // A run ended by a signal returns -1, which no expectation accepts.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The width comes from the settings layout, so these tests follow any change to the command
// field's length.
const int kCommandWidth = catalog::settingsLayout().length(catalog::kCommandField);

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  bool accepted;
  std::string directory;
  std::string command;
  std::string positions;  // letter and number of each position, "E0 F1 F2"
};

// Joins positions with single blanks, e.g. E disc 0, F 1, F 2 give "E0 F1 F2".
std::string positionsText(const KorvettOptions& options) {
  std::string text;
  for (const DrivePosition& p : options.positions)
    text += (text.empty() ? "" : " ") + std::string(1, p.letter) + std::to_string(p.discNumber);
  return text;
}

TEST(KorvettTest, OptionsAreReadOrRefused) {
  // longest fills the field exactly. tooLong holds full-width text between the placeholders, so
  // fitting it would cut "%DISKNUM%".
  const std::string longest(kCommandWidth, 'x');
  const std::string tooLong = "SWAPCD %DRIVE%: " + std::string(kCommandWidth, 'x') + " %DISKNUM%";
  // Rows show: drive letters are uppercased; --drive gives disc 0; --changer F:2 gives F1 F2;
  // positions keep option order. A changer count must be plain decimal digits from 1 to 999, and a
  // leading zero is allowed. 2^64 + 2 is refused, so a count that would wrap to 2 in a 64-bit
  // value cannot pass as 2.
  const OptionCase kCases[] = {
      {"nothing", {}, true, ".", "", ""},
      {"directory", {"data"}, true, "data", "", ""},
      {"drives in order", {"--drive", "e", "--changer", "F:2", "--drive", "Z"}, true, ".", "", "E0 F1 F2 Z0"},
      {"command", {"--command", "SWAPCD %DRIVE%: %DISKNUM%"}, true, ".", "SWAPCD %DRIVE%: %DISKNUM%", ""},
      {"command as long as the field", {"--command", longest}, true, ".", longest, ""},
      {"command one longer than the field", {"--command", longest + "x"}, false, "", "", ""},
      {"command whose placeholders would be cut", {"--command", tooLong}, false, "", "", ""},
      {"changer of 999 slots", {"--changer", "a:999"}, true, ".", "", ""},
      {"changer of 1000 slots", {"--changer", "A:1000"}, false, "", "", ""},
      {"changer of 0 slots", {"--changer", "A:0"}, false, "", "", ""},
      {"changer of 2 slots with a leading zero", {"--changer", "B:02"}, true, ".", "", "B1 B2"},
      {"changer of a signed count", {"--changer", "A:+2"}, false, "", "", ""},
      {"changer of a count with a blank", {"--changer", "A: 2"}, false, "", "", ""},
      {"changer of 2^64 + 2 slots", {"--changer", "A:18446744073709551618"}, false, "", "", ""},
      {"changer without count", {"--changer", "A"}, false, "", "", ""},
      {"drive that is a digit", {"--drive", "1"}, false, "", "", ""},
      {"drive of two letters", {"--drive", "EF"}, false, "", "", ""},
      {"option without value", {"--drive"}, false, "", "", ""},
      {"unknown option", {"--force"}, false, "", "", ""},
      {"two directories", {"a", "b"}, false, "", "", ""},
  };
  for (const OptionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    KorvettOptions options;
    std::string error;
    const bool accepted = parseKorvettOptions(c.arguments, options, error);
    ASSERT_EQ(accepted, c.accepted) << error;
    if (!accepted) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.directory, c.directory);
    EXPECT_EQ(options.changerCommand, c.command);
    // 999 positions would make an unwieldy expected string, so this row checks only the count and
    // the last position.
    if (std::string(c.name) == "changer of 999 slots") {
      ASSERT_EQ(options.positions.size(), 999u);
      EXPECT_EQ(options.positions.back().letter, 'A');
      EXPECT_EQ(options.positions.back().discNumber, 999);
    } else {
      EXPECT_EQ(positionsText(options), c.positions);
    }
  }
}

// Exit status 2 refuses the command line, and the data directory is not even created. A command
// exactly as wide as the field succeeds and writes the settings table.
TEST(KorvettTest, TooLongCommandExitsTwoAndWritesNothing) {
  TempFolder folder("quennet-korvett");
  const std::string data = folder.file("data");
  EXPECT_EQ(runKorvett("--command " + quoted(std::string(kCommandWidth + 13, 'x')) + " " + quoted(data)), 2);
  EXPECT_FALSE(fs::exists(data));
  EXPECT_EQ(runKorvett("--command " + quoted(std::string(kCommandWidth, 'x')) + " " + quoted(data)), 0);
  EXPECT_TRUE(fs::exists(data + "/CTL/_GSET.DBF"));
}

// Each case is checked both through the program (exit 2, the file's text untouched) and through
// createControlTables directly, whose error must say "is a file".
TEST(KorvettTest, DirectoryOrCtlThatIsAFileExitsTwo) {
  struct Case {
    const char* name;
    const char* file;       // made as a plain file below the folder
    const char* directory;  // given to korvett, below the folder
  };
  const Case kCases[] = {{"CTL is a file", "data/CTL", "data"},
                         {"the data directory is a file", "data", "data"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder folder("quennet-korvett");
    // Creates the parent first, so that "data/CTL" can be a plain file inside a real data
    // directory.
    fs::create_directories(fs::path(folder.file(c.file)).parent_path());
    std::ofstream(folder.file(c.file)) << "not a directory";
    EXPECT_EQ(runKorvett(quoted(folder.file(c.directory))), 2);
    EXPECT_EQ(readFile(folder.file(c.file)), "not a directory");

    KorvettOptions options;
    options.directory = folder.file(c.directory);
    std::string error;
    EXPECT_FALSE(createControlTables(options, error));
    EXPECT_NE(error.find("is a file"), std::string::npos) << error;
  }
}

// Each of the files that korvett writes, present beforehand, makes it refuse
// and leaves every file as it was: no table is replaced, none added.
TEST(KorvettTest, NeverReplacesATable) {
  // Called with "." only to get the table paths relative to the data directory; each is joined
  // under data below.
  const std::vector<std::string> files = controlTableFiles(".");
  for (size_t present = 0; present < files.size(); ++present) {
    SCOPED_TRACE(files[present]);
    TempFolder folder("quennet-korvett");
    const std::string data = folder.file("data");
    fs::create_directories(data + "/CTL");
    const fs::path existing = fs::path(data) / files[present];
    std::ofstream(existing) << "kept";
    // Exit status 1, not 2: the options are valid but a table exists. The other files staying
    // absent shows korvett checks every table before writing any.
    EXPECT_EQ(runKorvett("--drive E " + quoted(data)), 1);
    EXPECT_EQ(readFile(existing), "kept");
    for (size_t other = 0; other < files.size(); ++other) {
      if (other == present) continue;
      EXPECT_FALSE(fs::exists(fs::path(data) / files[other])) << files[other];
    }
  }
}

// The second run's different options must change nothing. Comparing by index assumes
// controlTableFiles lists the same files in the same order on both calls.
TEST(KorvettTest, SecondRunRefusesAndKeepsTheFirstTables) {
  TempFolder folder("quennet-korvett");
  const std::string data = folder.file("data");
  ASSERT_EQ(runKorvett("--drive E --command FIRST " + quoted(data)), 0);
  std::vector<std::string> before;
  for (const std::string& file : controlTableFiles(data)) before.push_back(readFile(file));
  EXPECT_EQ(runKorvett("--drive F --command SECOND " + quoted(data)), 1);
  const std::vector<std::string> files = controlTableFiles(data);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(readFile(files[i]), before[i]) << files[i];
}

TEST(KorvettTest, TablesHoldTheGivenPositionsAndCommand) {
  TempFolder folder("quennet-korvett");
  const std::string data = folder.file("data");
  ASSERT_EQ(runKorvett("--command 'SWAP %DRIVE%' --drive e --changer F:2 " + quoted(data)), 0);
  const std::string settings = readFile(data + "/CTL/_GSET.DBF");
  EXPECT_NE(settings.find("SWAP %DRIVE%"), std::string::npos);
  const std::string changer = readFile(data + "/CTL/_MDC.DBF");
  // Records: deletion byte, DRIVELTR, DISKNUM right-aligned, NDXFILE blank.
  const int disc = catalog::changerLayout().length(catalog::kDiscNumberField);
  const int name = catalog::changerLayout().length(catalog::kCatalogueNameField);
  for (const std::string& record : {" E" + std::string(disc - 1, ' ') + "0" + std::string(name, ' '),
                                    " F" + std::string(disc - 1, ' ') + "1" + std::string(name, ' '),
                                    " F" + std::string(disc - 1, ' ') + "2" + std::string(name, ' ')}) {
    EXPECT_NE(changer.find(record), std::string::npos) << record;
  }
}

}  // namespace
