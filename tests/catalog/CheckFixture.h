#pragma once
// A data directory for the unattended check: a fresh temporary folder that is
// the current directory while the fixture lives, with CTL and the three
// control tables made as korvett makes them, a place for sample discs, drive
// letters pointing at them (QUENNET_DRIVE_X), and a run of the check whose
// transcript is captured.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ControlTables.h"
#include "FileTimes.h"
#include "ScriptedKeys.h"
#include "TempFolder.h"
#include "catalog/DriveChecker.h"
#include "console/Console.h"
#include "console/TranscriptSink.h"
#include "core/EndMode.h"
#include "screen/TextWin.h"
#include "tables/DataFile.h"
#include "tables/DataFileHandler.h"

namespace fs = std::filesystem;

// Control tables with the one plain drive `letter`.
inline KorvettOptions onePlainDrive(char letter) {
  KorvettOptions options;
  options.positions = {{letter, 0}};
  return options;
}

struct CheckRun {
  std::string transcript;
  std::optional<EndMode> abort;  // the run-abort, when the check threw one
};

class CheckFixture {
 public:
  explicit CheckFixture(const KorvettOptions& tables = KorvettOptions()) {
    KorvettOptions options = tables;
    options.directory = folder_.string();
    std::string error;
    EXPECT_TRUE(createControlTables(options, error)) << error;
    previous_ = fs::current_path();
    fs::current_path(folder_);
    fs::create_directory(folder_ / "discs");
  }
  ~CheckFixture() {
    theDataFileHandler.closeAll();
    theDataFileHandler.clearError();
    for (char letter : drives_) unsetenv(driveVariable(letter).c_str());
    fs::current_path(previous_);
  }
  CheckFixture(const CheckFixture&) = delete;
  CheckFixture& operator=(const CheckFixture&) = delete;

  const fs::path& folder() const { return folder_; }

  // A sample disc: a directory below discs/.
  fs::path disc(const std::string& name) {
    fs::create_directories(folder_ / "discs" / name);
    return folder_ / "discs" / name;
  }
  // Drive `letter` shows `directory`.
  void setDrive(char letter, const fs::path& directory) {
    setenv(driveVariable(letter).c_str(), directory.c_str(), 1);
    drives_.push_back(letter);
  }
  // A sample disc named after drive `letter`, shown in that drive.
  fs::path discInDrive(char letter) {
    const fs::path directory = disc(std::string(1, letter));
    setDrive(letter, directory);
    return directory;
  }

  // Runs the check over the changer table as the entry function does, with
  // the transcript of theTextWin captured and no keyboard (a key wait gives -1).
  CheckRun runCheck() {
    CheckRun run;
    resetConsoleForTest();
    TranscriptSink sink([&run](const std::string& text) { run.transcript += text; }, false);
    setConsoleSink(&sink);
    theTextWin.clear();
    ScriptedKeys noKeys({});
    DataFile changers("CTL\\_MDC.DBF");
    EXPECT_EQ(changers.open(), 0);
    try {
      DriveChecker checker(changers);
      checker.check();
    } catch (EndMode mode) {
      run.abort = mode;
    }
    flushConsole();
    setConsoleSink(nullptr);
    theDataFileHandler.closeAll();
    theDataFileHandler.clearError();
    return run;
  }

 private:
  static std::string driveVariable(char letter) { return std::string("QUENNET_DRIVE_") + letter; }

  TempFolder temp_{"quennet-check"};
  fs::path folder_ = temp_.path();
  fs::path previous_;
  std::vector<char> drives_;
};

// Files of sample discs.
inline void writeFile(const fs::path& path, const std::string& contents = "") {
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// A file of `size` bytes that takes no room (a hole).
inline void writeSparseFile(const fs::path& path, long long size) {
  fs::create_directories(path.parent_path());
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

// The names of a directory in the order the system hands them out, "." and
// ".." left out: the order in which the scan meets them.
inline std::vector<std::string> directoryOrder(const fs::path& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Runs a shell command line and gives its standard output.
inline std::string commandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    pclose(pipe);
  }
  return output;
}

inline std::string fileText(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// The records of a table, one line each: the named fields' full texts
// (memos too) joined by "|". A table that does not open gives one line
// saying so.
inline std::vector<std::string> tableRows(const char* name, const std::vector<const char*>& fields,
                                          const std::vector<const char*>& memos = {}) {
  DataFile table(name);
  if (table.open() != 0) {
    theDataFileHandler.clearError();
    return {"(does not open)"};
  }
  std::vector<std::string> rows;
  for (; !table.eof(); table.skip(1)) {
    std::string row;
    for (const char* field : fields) row += std::string(row.empty() ? "" : "|") + table.field(field).text();
    for (const char* memo : memos) {
      MemoField& m = table.memo(memo);
      row += "|" + std::string(m.text(), m.textLength());
    }
    rows.push_back(row);
  }
  table.close();
  return rows;
}

// HIGHNDX of the settings table as stored (its full text).
inline std::string storedHighNumber() {
  const std::vector<std::string> rows = tableRows("CTL\\_GSET.DBF", {"HIGHNDX"});
  return rows.empty() ? "(no record)" : rows[0];
}

inline void setHighNumber(int value) {
  DataFile settings("CTL\\_GSET.DBF");
  ASSERT_EQ(settings.open(), 0);
  settings.field("HIGHNDX").putInt(value);
  settings.close();
}
