#pragma once
// A temporary folder holding a library, and a read-back of it through
// Python's sqlite3 module: what another program sees, not what this one's
// own reader thinks it wrote.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

class LibraryFolder {
 public:
  LibraryFolder() {
    char pattern[] = "/tmp/quennet-library-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  ~LibraryFolder() { fs::remove_all(folder_); }
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;

  const fs::path& folder() const { return folder_; }
  std::string libraryPath() const { return (folder_ / "LIBRARY.DB").string(); }

  // Runs `python` (a script that may use `db`, a sqlite3 connection to the
  // library) and returns what it printed.
  std::string python(const std::string& script) const {
    const fs::path file = folder_ / "readback.py";
    std::ofstream(file) << "import sqlite3, sys\n"
                        << "db = sqlite3.connect(sys.argv[1])\n"
                        << "db.text_factory = lambda b: b.decode('utf-8', 'surrogateescape')\n"
                        << script << "\n";
    const std::string command = "python3 " + file.string() + " " + libraryPath() + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "(python3 did not start)";
    std::array<char, 4096> buffer;
    size_t got;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
    pclose(pipe);
    return output;
  }

 private:
  fs::path folder_;
};
