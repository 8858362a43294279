#pragma once
// Helpers of the table tests: a temporary folder, fixture copies, byte-level
// damage of a file, a reporter that records the engine's error reports, and
// the record listings of the fixtures.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FixtureListings.h"
#include "TempFolder.h"
#include "core/FileNames.h"
#include "tables/engine/Code4.h"
#include "tables/engine/ErrorReporter.h"

namespace tabletest {

inline std::string fixturePath(const std::string& name) {
  return std::string(QUENNET_FIXTURE_DIR) + "/xbase/" + name;
}

// The test support's temporary folder, with copies of the fixtures.
class TempDir {
 public:
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  // Copies a fixture (and nothing else) into the folder; returns its path.
  std::string copyFixture(const std::string& name) const {
    std::filesystem::copy_file(fixturePath(name), file(name),
                               std::filesystem::copy_options::overwrite_existing);
    return file(name);
  }
  // Copies a fixture table with its memo and index files; returns the
  // table's path. The tests never open the fixtures themselves for writing.
  std::string copyTable(const std::string& table) const {
    for (const char* extension : {".FPT", ".CDX"}) {
      const std::string sibling = core::replaceExtension(table, extension);
      if (std::filesystem::exists(fixturePath(sibling))) copyFixture(sibling);
    }
    return copyFixture(table);
  }

 private:
  TempFolder folder_{"quennet-tables"};
  std::string path_ = folder_.string();
};

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Damage helpers: exactly one change each.
inline void setByte(const std::string& path, size_t offset, unsigned char value) {
  std::string bytes = readFile(path);
  bytes.at(offset) = static_cast<char>(value);
  writeFile(path, bytes);
}
inline void setBytes(const std::string& path, size_t offset, const std::string& value) {
  std::string bytes = readFile(path);
  bytes.replace(offset, value.size(), value);
  writeFile(path, bytes);
}
inline void shrinkFile(const std::string& path, size_t newSize) {
  std::filesystem::resize_file(path, newSize);
}

// Records every report instead of showing it.
class RecordingReporter : public engine::ErrorReporter {
 public:
  void show(const std::string& report) override { reports.push_back(report); }
  void waitForKey() override { ++keyWaits; }
  std::vector<std::string> reports;
  int keyWaits = 0;
};

// A context whose reports are recorded.
struct RecordingContext {
  RecordingContext() { context.setReporter(&reporter); }
  RecordingReporter reporter;
  Code4 context;
};

// The fixtures' record listings.
using fixtures::ListedRecord;
using fixtures::listedRecords;

}  // namespace tabletest
