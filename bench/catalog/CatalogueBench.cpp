// bench_catalog: how fast the unattended check catalogues a disc and tells
// discs apart, against floors written here for the purpose.
//
//   bench_catalog [WORK_DIR] [--identification | --alone]
//   (default /tmp/quennet-bench; trees are kept for the next run; with
//   --identification only the third figure, with --alone only the catalogue
//   alone on processor 0, five times)
//
// 1. A tree of 100,000 files in 5,000 directories. The floor: open each
//    directory, read its entries (getdents64 through readdir), one fstatat
//    per entry, nothing else. Then "quennet /C" catalogues the tree in a fresh
//    data directory, with a warm cache (the floor has just read everything).
//    "quennet /C" runs once free and once confined to processor 0 (as
//    `taskset -c 0`). Targets: at most 1.0x the floor, 1.2x on one processor;
//    peak memory at most 32 MB. The processor time of each (all threads) is
//    printed beside: on a busy shared machine it says more than the time.
//    Beside them, the catalogue alone (no library: the check's writer and
//    scan in this process, CatalogueWriter::catalogueDisc) on processor 0
//    alone: the one-processor target without the library's cost.
// 2. The same for 300,000 files in 15,000 directories: at most 3.2x the time
//    of 100,000.
// 3. Identification of a disc that matches none of 100,000 registered discs,
//    against reading CTL/_CDNDX.DBF and its memo file once from end to end:
//    record by record, and as the check searches (through the listing sums,
//    once while they are worked out, then read from CTL/_CDNDX.SUM).
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CheckProgram.h"
#include "ControlTables.h"
#include "DriveEData.h"
#include "catalog/CatalogueWriter.h"
#include "catalog/DiscRegistry.h"
#include "tables/DataFile.h"
#include "tables/DataFileHandler.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench::processorSeconds;
using bench::ProgramRun;
using bench::runCheckProgram;

// The machine's load average (1, 5, 15 minutes) as /proc/loadavg gives it:
// on a shared machine, the figures mean little without it.
std::string loadAverage() {
  char text[64] = "unknown";
  if (FILE* file = std::fopen("/proc/loadavg", "r")) {
    float one = 0, five = 0, fifteen = 0;
    if (std::fscanf(file, "%f %f %f", &one, &five, &fifteen) == 3)
      std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    std::fclose(file);
  }
  return text;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Files F00000.DAT ... spread evenly over directories D0000/ ... two levels
// deep (D0000/S00/), with sizes and names of a real disc's spread.
void makeTree(const fs::path& root, int files, int directories) {
  if (fs::exists(root / "done")) return;
  fs::remove_all(root);
  const int perDirectory = files / directories;
  for (int d = 0; d < directories; ++d) {
    char name[64];
    std::snprintf(name, sizeof name, "D%04d/S%02d", d / 20, d % 20);
    const fs::path directory = root / name;
    fs::create_directories(directory);
    for (int f = 0; f < perDirectory; ++f) {
      std::snprintf(name, sizeof name, "F%06d.DAT", d * perDirectory + f);
      const int fd = open((directory / name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) {
        if (f % 7 == 0) ftruncate(fd, 1000 + f);
        close(fd);
      }
    }
  }
  std::fclose(std::fopen((root / "done").c_str(), "w"));
}

// The floor: the least any scan must do.
long floorWalk(int directoryFd) {
  DIR* dir = fdopendir(directoryFd);
  if (!dir) return 0;
  long entries = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2])))
      continue;
    struct stat info;
    if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0) continue;
    ++entries;
    if (S_ISDIR(info.st_mode)) {
      const int child = openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (child >= 0) entries += floorWalk(child);
    }
  }
  closedir(dir);
  return entries;
}

// The floor's time; `processor` gets its processor time, which a busy
// machine changes far less than the time it takes.
double timeFloor(const fs::path& root, long& entries, double& processor) {
  const double processorBefore = processorSeconds();
  const auto start = Clock::now();
  entries = floorWalk(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  processor = processorSeconds() - processorBefore;
  return secondsSince(start);
}

// "quennet /C" in a fresh data directory with the tree as drive E, its
// transcript thrown away; with `oneCore`, confined to processor 0 as
// `taskset -c 0` would confine it.
ProgramRun timeCheck(const fs::path& work, const fs::path& tree, bool oneCore) {
  const fs::path data = work / "data";
  bench::makeDriveEData(data);
  return runCheckProgram(data, tree, oneCore);
}

// The catalogue alone, written in this process as the check writes it but
// without the library, with this thread (and so the scan's workers, which
// inherit it) confined to processor 0 as `taskset -c 0` would confine it.
// The wall time and the processor time of all threads.
ProgramRun timeCatalogueOnOneCore(const fs::path& work, const fs::path& tree) {
  const fs::path data = work / "data-alone";
  const fs::path before = fs::current_path();
  bench::makeDriveEData(data);
  bench::enterDriveEData(data, tree);
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof all, &all);
  cpu_set_t first;
  CPU_ZERO(&first);
  CPU_SET(0, &first);
  sched_setaffinity(0, sizeof first, &first);
  ProgramRun run;
  const double processorBefore = processorSeconds();
  const auto start = Clock::now();
  catalog::CatalogueWriter().catalogueDisc("DISKINFO\\CD000000.DBF", 'E');
  run.seconds = secondsSince(start);
  run.processor = processorSeconds() - processorBefore;
  run.status = fs::exists(data / "DISKINFO" / "CD000000.DBF") ? 0 : 1;
  sched_setaffinity(0, sizeof all, &all);
  fs::current_path(before);
  return run;
}

struct ScanFigures {
  double floor = 0;
  double floorProcessor = 0;
  ProgramRun check;
  ProgramRun oneCore;
  ProgramRun aloneOnOneCore;
};

// Best of three of each, after one warming walk, the floor measured between
// the runs of the check.
ScanFigures measureScan(const fs::path& work, const fs::path& tree, int files) {
  long entries = 0;
  double floorProcessor = 0;
  timeFloor(tree, entries, floorProcessor);
  ScanFigures figures;
  figures.floor = figures.floorProcessor = 1e9;
  figures.check.seconds = figures.oneCore.seconds = figures.aloneOnOneCore.seconds = 1e9;
  for (int i = 0; i < 3; ++i) {
    const ProgramRun alone = timeCatalogueOnOneCore(work, tree);
    if (alone.seconds < figures.aloneOnOneCore.seconds) figures.aloneOnOneCore = alone;
    figures.floor = std::min(figures.floor, timeFloor(tree, entries, floorProcessor));
    figures.floorProcessor = std::min(figures.floorProcessor, floorProcessor);
    for (bool oneCore : {false, true}) {
      const ProgramRun run = timeCheck(work, tree, oneCore);
      ProgramRun& best = oneCore ? figures.oneCore : figures.check;
      if (run.seconds < best.seconds) best = run;
    }
  }
  std::printf("%7d files: floor %.3f s (%ld entries), load average %s\n", files, figures.floor, entries,
              loadAverage().c_str());
  std::printf("   quennet /C: %.3f s = %.2fx the floor, peak %ld KB, exit %d\n", figures.check.seconds,
              figures.check.seconds / figures.floor, figures.check.peakKilobytes, figures.check.status);
  std::printf("   quennet /C on processor 0 alone: %.3f s = %.2fx the floor, exit %d\n",
              figures.oneCore.seconds, figures.oneCore.seconds / figures.floor, figures.oneCore.status);
  std::printf(
      "   the catalogue alone (no library, in this process) on processor 0: %.3f s = %.2fx the floor "
      "(target at most 1.2x: %s), processor time %.3f s = %.2fx%s\n",
      figures.aloneOnOneCore.seconds, figures.aloneOnOneCore.seconds / figures.floor,
      figures.aloneOnOneCore.seconds <= 1.2 * figures.floor ? "met" : "MISSED",
      figures.aloneOnOneCore.processor, figures.aloneOnOneCore.processor / figures.floorProcessor,
      figures.aloneOnOneCore.status == 0 ? "" : " (NO CATALOGUE!)");
  std::printf(
      "   processor time (all threads): floor %.3f s, quennet /C %.3f s = %.2fx, on processor 0 alone %.3f s "
      "= %.2fx\n",
      figures.floorProcessor, figures.check.processor, figures.check.processor / figures.floorProcessor,
      figures.oneCore.processor, figures.oneCore.processor / figures.floorProcessor);
  return figures;
}

// A listing of the kind a disc's root gives, different for every disc and
// of the same length for all (so that every memo's text must be compared).
RWCString listingOf(long disc) {
  char line[128];
  RWCString listing;
  for (int entry = 0; entry < 6; ++entry) {
    std::snprintf(line, sizeof line, "FILE%04d.DAT%07ld03/15/9412:34:56\r\n", entry, 1000000 + disc);
    listing += line;
  }
  return listing;
}

double readWhole(const char* path) {
  const auto start = Clock::now();
  const int fd = open(path, O_RDONLY);
  static char buffer[1 << 20];
  while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
  if (fd >= 0) close(fd);
  return secondsSince(start);
}

void measureIdentification(const fs::path& work, long discs) {
  const fs::path data = work / "discs-equal-length";
  if (!fs::exists(data / "done")) {
    fs::remove_all(data);
    KorvettOptions options;
    options.directory = data.string();
    std::string error;
    createControlTables(options, error);
    fs::current_path(data);
    DataFile table("CTL\\_CDNDX.DBF");
    table.open();
    table.gatherAppends(true);  // the set-up is not what is measured
    for (long disc = 0; disc < discs; ++disc) {
      table.appendStart(0);
      table.field("NDXFILE").putText(RWCString("CD000000.DBF"));
      table.memo("ROOTDIR").putText(listingOf(disc));
      table.append();
    }
    table.close();
    std::fclose(std::fopen("done", "w"));
  }
  fs::current_path(data);
  readWhole("CTL/_CDNDX.DBF");
  readWhole("CTL/_CDNDX.FPT");
  // The search of one record after another (find), and the check's own
  // (findBySums): the listing sums in CTL/_CDNDX.SUM, worked out from the
  // table by the first search after the table changed, read by the others.
  auto search = [](long disc, bool bySums) {
    DataFile table("CTL\\_CDNDX.DBF");
    table.open();
    const RWCString listing = listingOf(disc);
    const bool found = (bySums ? catalog::DiscRegistry::findBySums(table, listing)
                               : catalog::DiscRegistry::find(table, listing))
                           .has_value();
    table.close();
    return found;
  };
  fs::remove("CTL/_CDNDX.SUM");
  const auto start = Clock::now();
  bool workedOutRight = !search(discs + 1, true);
  const double workingOut = secondsSince(start);
  const bool kept = fs::exists("CTL/_CDNDX.SUM");
  double floor = 1e9;
  double best[2][2] = {{1e9, 1e9}, {1e9, 1e9}};  // [by sums][the last record]
  bool right = true;
  for (int i = 0; i < 15; ++i) {
    floor = std::min(floor, readWhole("CTL/_CDNDX.DBF") + readWhole("CTL/_CDNDX.FPT"));
    for (int bySums : {0, 1}) {
      for (int last : {0, 1}) {
        const auto begin = Clock::now();
        const bool found = search(last ? discs - 1 : discs + 1, bySums);
        best[bySums][last] = std::min(best[bySums][last], secondsSince(begin));
        right = right && found == bool(last);
      }
    }
  }
  std::printf(
      "identification among %ld discs, listings all of one length (best of 15, floor measured alongside), "
      "load average %s:\n"
      "  reading CTL/_CDNDX.DBF and .FPT once: %.4f s\n"
      "  record by record: no match %.4f s = %.2fx, the last record matching %.4f s = %.2fx\n"
      "  the check's search, by the listing sums: no match %.4f s = %.2fx (target at most 1.0x: %s), the "
      "last "
      "record matching %.4f s = %.2fx\n"
      "  the first search after the table changed (sums worked out%s): %.4f s = %.2fx\n%s",
      discs, loadAverage().c_str(), floor, best[0][0], best[0][0] / floor, best[0][1], best[0][1] / floor,
      best[1][0], best[1][0] / floor, best[1][0] <= floor ? "met" : "MISSED", best[1][1], best[1][1] / floor,
      kept ? " and kept" : ", NOT KEPT", workingOut, workingOut / floor,
      right && workedOutRight ? "" : "  WRONG ANSWER: a match missed or one found where none is!\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 && std::string(argv[argc - 1]).rfind("--", 0) == 0 ? argv[argc - 1] : "";
  const int args = only.empty() ? argc : argc - 1;
  const fs::path work = args > 1 ? argv[1] : "/tmp/quennet-bench";
  fs::create_directories(work);
  if (only == "--identification") {
    measureIdentification(work, 100000);
    return 0;
  }
  if (only == "--alone") {
    // For a profile of the writer and the scan: five catalogues of the
    // 100,000-file tree on processor 0, against the floor.
    makeTree(work / "tree100k", 100000, 5000);
    long entries = 0;
    double floorProcessor = 0;
    timeFloor(work / "tree100k", entries, floorProcessor);
    for (int i = 0; i < 5; ++i) {
      const double floor = timeFloor(work / "tree100k", entries, floorProcessor);
      const ProgramRun run = timeCatalogueOnOneCore(work, work / "tree100k");
      std::printf(
          "catalogue alone on processor 0: %.3f s = %.2fx the floor (%.3f s), processor %.3f s = %.2fx, "
          "load average %s\n",
          run.seconds, run.seconds / floor, floor, run.processor, run.processor / floorProcessor,
          loadAverage().c_str());
    }
    return 0;
  }
  makeTree(work / "tree100k", 100000, 5000);
  const ScanFigures small = measureScan(work, work / "tree100k", 100000);
  std::printf(
      "  targets: at most 1.0x the floor (%s), on one processor at most 1.2x (%s), peak at most 32768 KB "
      "(%s)\n",
      small.check.seconds <= small.floor ? "met" : "MISSED",
      small.oneCore.seconds <= 1.2 * small.floor ? "met" : "MISSED",
      small.check.peakKilobytes <= 32768 ? "met" : "MISSED");
  makeTree(work / "tree300k", 300000, 15000);
  const ScanFigures large = measureScan(work, work / "tree300k", 300000);
  std::printf("  300,000 files take %.2fx the time of 100,000 (target at most 3.2x: %s)\n",
              large.check.seconds / small.check.seconds,
              large.check.seconds <= 3.2 * small.check.seconds ? "met" : "MISSED");
  measureIdentification(work, 100000);
  return 0;
}
