// Speed of quenfind against the scan floor.
//
//   bench_find [DIR] [CATALOGUES] [RECORDS]
//
// Builds (once; a later run reuses it) a data directory DIR (default
// /tmp/quenfind-bench) of CATALOGUES catalogues (1000) of RECORDS records
// (1000) each, written by the table engine with their FILENAME tag, and
// times, warm from an untimed first pass, the best of five runs (wall clock
// and processor time) of:
//   - the scan floor: every catalogue's data file read once from end to end,
//     whole in one read (raw), and record by record through the engine;
//   - quenfind for an exact name, a literal-prefix pattern (with and without
//     regard to case) and patterns that start with "*"; each is also shown
//     as a fraction of either floor.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FindCommand.h"
#include "platform/File.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/DbfFile.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

namespace {

namespace fs = std::filesystem;

std::string catalogueName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "CD%06d.DBF", i % 1000000);
  return name;
}

// A file name of a typical disc: mostly upper case, some lower case; one in
// a thousand of each catalogue is README.TXT and a few begin with SETUP.
std::string fileName(int catalogue, int record, uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  const uint32_t r = (seed >> 8) % 1000;
  char name[32];
  if (record == 500 && catalogue % 10 == 0) return "README.TXT";
  if (r < 3)
    std::snprintf(name, sizeof name, "SETUP%u.EXE", r);
  else if (r < 250)
    std::snprintf(name, sizeof name, "DATA%04u.DAT", (seed >> 4) % 10000);
  else if (r < 450)
    std::snprintf(name, sizeof name, "IMG_%04u.JPG", (seed >> 4) % 10000);
  else if (r < 550)
    std::snprintf(name, sizeof name, "CHAP%02u.HTM", (seed >> 4) % 100);
  else if (r < 600)
    std::snprintf(name, sizeof name, "LETTER%02u.DOC", (seed >> 4) % 100);
  else if (r < 700)
    std::snprintf(name, sizeof name, "readme%02u.txt", (seed >> 4) % 100);
  else
    std::snprintf(name, sizeof name, "F%07u.BIN", (seed >> 4) % 10000000);
  return name;
}

void put(Data4& table, const char* field, const std::string& text) {
  Field4 f;
  f.init(table, field);
  f.assign(text.data(), text.size());
}

bool writeCatalogue(Code4& context, const std::string& dir, int number, int records) {
  Data4 table;
  Field4info fields(context);
  fields.add("FILENAME", 'C', 12, 0);
  fields.add("PATH", 'C', 45, 0);
  fields.add("SIZE", 'N', 8, 0);
  fields.add("DATE", 'D', 1, 0);
  Tag4info tags(context);
  tags.add("FILENAME", "FILENAME", nullptr, 0, 0);
  if (table.create(context, (dir + "/DISKINFO\\" + catalogueName(number)).c_str(), fields, &tags) != 0)
    return false;
  table.gatherAppends(true);  // as the catalogue writer does
  uint32_t seed = static_cast<uint32_t>(number);
  for (int r = 1; r <= records; ++r) {
    table.appendStart(0);
    put(table, "FILENAME", fileName(number, r, seed));
    put(table, "PATH", "\\DIR" + std::to_string(r / 50) + "\\SUB\\");
    put(table, "SIZE", "   " + std::to_string(10000 + r));
    put(table, "DATE", "19990101");
    if (table.append() != 0) return false;
  }
  return table.close() == 0;
}

bool writeControlTables(Code4& context, const std::string& dir, int catalogues) {
  Data4 discs, changer;
  Field4info discFields(context), changerFields(context);
  discFields.add("NDXFILE", 'C', 12, 0);
  discFields.add("ROOTDIR", 'M', 10, 0);
  changerFields.add("DRIVELTR", 'C', 1, 0);
  changerFields.add("DISKNUM", 'N', 3, 0);
  changerFields.add("NDXFILE", 'C', 12, 0);
  if (discs.create(context, (dir + "/CTL\\_CDNDX.DBF").c_str(), discFields, nullptr) != 0) return false;
  if (changer.create(context, (dir + "/CTL\\_MDC.DBF").c_str(), changerFields, nullptr) != 0) return false;
  for (int i = 1; i <= catalogues; ++i) {
    discs.appendStart(0);
    put(discs, "NDXFILE", catalogueName(i));
    put(discs, "ROOTDIR", "DISC" + std::to_string(i) + "01/02/200109:05:00\r\n");
    discs.append();
    if (i <= 200) {
      changer.appendStart(0);
      put(changer, "DRIVELTR", "E");
      put(changer, "DISKNUM", std::string(i < 10 ? "  " : i < 100 ? " " : "") + std::to_string(i));
      put(changer, "NDXFILE", catalogueName(i));
      changer.append();
    }
  }
  return discs.close() == 0 && changer.close() == 0;
}

bool prepare(const std::string& dir, int catalogues, int records) {
  const std::string marker = dir + "/complete-" + std::to_string(catalogues) + "x" + std::to_string(records);
  if (fs::exists(marker)) return true;
  std::printf("building %d catalogues of %d records in %s ...\n", catalogues, records, dir.c_str());
  std::fflush(stdout);
  fs::remove_all(dir);
  fs::create_directories(dir + "/CTL");
  fs::create_directories(dir + "/DISKINFO");
  Code4 context;
  if (!writeControlTables(context, dir, catalogues)) return false;
  for (int i = 1; i <= catalogues; ++i)
    if (!writeCatalogue(context, dir, i, records)) return false;
  std::ofstream(marker) << "ok\n";
  return true;
}

struct Timing {
  double wallMs = 1e30;  // best of five
  double cpuMs = 1e30;   // user and system time of that best run
};

double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The machine is shared: the best of five runs is the one least disturbed,
// and the processor time (user and system) counts only this process's work.
Timing bestOfFive(const std::function<long()>& run, long& result) {
  result = run();  // warms the page cache
  Timing best;
  for (int i = 0; i < 5; ++i) {
    const double cpuStart = cpuMilliseconds();
    const auto start = std::chrono::steady_clock::now();
    result = run();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best.wallMs) best = {took.count(), cpuMilliseconds() - cpuStart};
  }
  return best;
}

long rawScan(const std::string& dir, int catalogues) {
  long bytes = 0;
  std::vector<char> buffer;
  for (int i = 1; i <= catalogues; ++i) {
    std::unique_ptr<File> file = File::open(dir + "/DISKINFO/" + catalogueName(i), File::Mode::ReadOnly);
    if (!file) return -1;
    buffer.resize(static_cast<size_t>(file->size()));
    bytes += file->read(0, buffer.data(), buffer.size());
  }
  return bytes;
}

long engineScan(const std::string& dir, int catalogues) {
  long records = 0;
  for (int i = 1; i <= catalogues; ++i) {
    engine::EngineError error;
    int err = 0;
    auto dbf = engine::DbfFile::open(dir + "/DISKINFO/" + catalogueName(i), catalogueName(i), error, &err,
                                     File::Mode::ReadOnly);
    if (!dbf) return -1;
    std::vector<char> record(dbf->recordLength());
    for (uint32_t r = 1; r <= dbf->recordCount(); ++r)
      if (dbf->read(r, record.data(), error)) ++records;
  }
  return records;
}

long find(const std::string& dir, const std::string& pattern, bool exactCase) {
  FindOptions options;
  options.pattern = pattern;
  options.exactCase = exactCase;
  options.csv = true;
  options.dataDirectory = dir;
  std::ostringstream out, err;
  if (runFind(options, out, err, MatchWriter::Charset::Utf8) == kFindError) return -1;
  const std::string text = out.str();
  return static_cast<long>(std::count(text.begin(), text.end(), '\n')) - 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "/tmp/quenfind-bench";
  const int catalogues = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int records = argc > 3 ? std::atoi(argv[3]) : 1000;
  if (catalogues < 1 || records < 1 || !prepare(dir, catalogues, records)) {
    std::fprintf(stderr, "bench_find: cannot build the data directory %s\n", dir.c_str());
    return 1;
  }
  long result = 0;
  std::printf("%-44s %10s %10s\n", "", "wall ms", "cpu ms");
  const Timing raw = bestOfFive([&] { return rawScan(dir, catalogues); }, result);
  std::printf("%-44s %10.1f %10.1f  (%ld bytes)\n", "scan floor: every DBF read whole", raw.wallMs, raw.cpuMs,
              result);
  const Timing scan = bestOfFive([&] { return engineScan(dir, catalogues); }, result);
  std::printf("%-44s %10.1f %10.1f  (%ld records)\n", "scan floor: every record through the engine",
              scan.wallMs, scan.cpuMs, result);
  struct Search {
    const char* label;
    const char* pattern;
    bool exactCase;
  };
  const Search searches[] = {
      {"exact name README.TXT", "README.TXT", false},
      {"exact name README.TXT, exact case", "README.TXT", true},
      {"literal prefix SETUP*", "SETUP*", false},
      {"literal prefix SETUP*, exact case", "SETUP*", true},
      {"starts with a star: *.ZZZ (no match)", "*.ZZZ", false},
      {"starts with a star: *.DOC", "*.DOC", false},
      {"starts with a star: * (every file)", "*", false},
  };
  std::printf("\n%-44s %10s %10s %9s  %s\n", "quenfind", "wall ms", "cpu ms", "matches",
              "fraction of the floor (wall, cpu): raw; engine");
  for (const Search& s : searches) {
    const Timing t = bestOfFive([&] { return find(dir, s.pattern, s.exactCase); }, result);
    std::printf("%-44s %10.1f %10.1f %9ld  %.3f, %.3f; %.4f, %.4f\n", s.label, t.wallMs, t.cpuMs, result,
                t.wallMs / raw.wallMs, t.cpuMs / raw.cpuMs, t.wallMs / scan.wallMs, t.cpuMs / scan.cpuMs);
  }
  return 0;
}
