#pragma once
// Helpers of the table tests: a temporary folder, fixture copies, byte-level
// damage of a file, a reporter that records the engine's error reports, and
// the record listings of the fixtures' MANIFEST.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// One record of a MANIFEST listing: the quoted texts in order, unescaped
// (\\, \xNN, \r, \n), and the bare words (such as a memo length) in `words`.
struct ListedRecord {
  long recNo = 0;
  std::vector<std::string> texts;
  std::vector<std::string> words;
};

inline std::string unquote(const std::string& line, size_t& pos) {
  std::string out;
  for (++pos; pos < line.size() && line[pos] != '\''; ++pos) {
    if (line[pos] != '\\') {
      out += line[pos];
      continue;
    }
    char next = line[++pos];
    if (next == 'x') {
      out += static_cast<char>(std::strtol(line.substr(pos + 1, 2).c_str(), nullptr, 16));
      pos += 2;
    } else {
      out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
  }
  ++pos;
  return out;
}

inline bool parseListedRecord(const std::string& line, ListedRecord& out) {
  size_t pos = line.find_first_not_of(' ');
  if (pos == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[pos]))) return false;
  out = ListedRecord();
  out.recNo = std::strtol(line.c_str() + pos, nullptr, 10);
  pos = line.find(' ', pos);
  while (pos < line.size()) {
    pos = line.find_first_not_of(' ', pos);
    if (pos == std::string::npos || line[pos] == '[') break;
    if (line[pos] == '\'') {
      out.texts.push_back(unquote(line, pos));
    } else {
      size_t end = line.find(' ', pos);
      out.words.push_back(line.substr(pos, end - pos));
      pos = end;
    }
  }
  return true;
}

// The records listed under "Records of <table>" in MANIFEST.txt, or in a
// listing file of its own (CD000100.TXT).
inline std::vector<ListedRecord> listedRecords(const std::string& table) {
  bool ownListing = table == "CD000100.DBF";
  std::ifstream in(fixturePath(ownListing ? "CD000100.TXT" : "MANIFEST.txt"));
  std::vector<ListedRecord> records;
  std::string line;
  bool inside = ownListing;
  while (std::getline(in, line)) {
    if (line.rfind("Records of ", 0) == 0) inside = line == "Records of " + table;
    ListedRecord record;
    if (inside && parseListedRecord(line, record)) records.push_back(record);
  }
  return records;
}

}  // namespace tabletest
