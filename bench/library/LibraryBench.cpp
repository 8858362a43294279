// Speed and size of the library.
//
//   bench_library [--tree | --search] [DIR] [DISCS] [FILES]
//
// In DIR (default /tmp/library-bench, made afresh) it
//   1. makes a tree of 100,000 files with realistic long names in 5,000
//      directories and times, best of three (of five for the
//      check's catalogue with and without the library):
//      - the walk floor over it (readdir and one fstatat per entry);
//      - the recording of the same entries as one disc, alone (the work the
//        recorder thread does);
//      - the catalogue of the tree as the check writes it, without the
//        library and with it (recorded beside the scan, committed after the
//        catalogue's rename, the library closed), the difference being what
//        the library adds to the check, as a multiple of the floor;
//      - "quennet /C" over the tree, for its time and its peak memory;
//   2. (not with --tree; with --search only this) records DISCS (1000) discs
//      of FILES (1000) files with realistic long names, writes the same full
//      paths to a text file, and times, best of fifteen after a warm-up,
//      `grep -c -F` on that file against the library search for patterns
//      with three or more literal characters, an exact name, and patterns
//      without three literal characters in a row: the matches counted, as
//      grep counts them, and then delivered row by row, as quenfind lists
//      them, both with the names from the name lists' mirror (LIBRARY.NAM,
//      written after the discs and timed), and counted once more with every
//      name read through SQLite, as without it.
// Every figure is measured in this run; none is compared with a constant.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "CheckProgram.h"
#include "DriveEData.h"
#include "catalog/CatalogueWriter.h"
#include "catalog/CheckLibrary.h"
#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"

namespace {

using bench::processorSeconds;
using bench::ProgramRun;
using bench::runCheckProgram;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs of each search and of grep: on a shared machine the best of many is
// the nearest to the time either takes alone, and both get as many.
constexpr int kSearchRuns = 15;

double bestOf(int runs, const std::function<void()>& work) {
  work();  // warm-up
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, secondsOf(work));
  return best;
}

const std::vector<std::string> kWords = {
    "Holiday",  "video",   "family",  "trip",      "mountains", "summer",  "winter",  "birthday", "party",
    "wedding",  "Grandma", "garden",  "concert",   "rehearsal", "project", "report",  "invoice",  "backup",
    "scan",     "letter",  "draft",   "final",     "version",   "photos",  "beach",   "Sunday",   "school",
    "football", "match",   "holiday", "Christmas", "dinner",    "recipes", "music",   "live",     "album",
    "Berlin",   "Paris",   "Lisbon",  "harbour",   "sunset",    "morning", "evening", "archive",  "old",
    "new",      "part",    "copy",    "edited",    "raw",       "camera",  "phone",   "notes",    "meeting"};
const std::vector<std::string> kExtensions = {".mp4",  ".jpg", ".mkv",  ".pdf",
                                              ".docx", ".mp3", ".flac", ".txt"};

// A realistic long name: three to six words, a number, an extension.
std::string longName(std::mt19937& random, int serial) {
  std::string name;
  const int words = 3 + static_cast<int>(random() % 4);
  for (int i = 0; i < words; ++i) {
    if (i > 0) name += ' ';
    name += kWords[random() % kWords.size()];
  }
  name += ' ' + std::to_string(1990 + random() % 35) + '-' + std::to_string(serial);
  return name + kExtensions[random() % kExtensions.size()];
}

struct Entry {
  std::string path, name;
  uint64_t size;
  int64_t mtime;
  bool isDirectory;
};

// The walk floor: every directory read, one fstatat per entry; the entries
// are kept for the recording that follows.
void walk(const std::string& host, const std::string& path, std::vector<Entry>& out) {
  DIR* dir = opendir(host.c_str());
  if (!dir) return;
  const int fd = dirfd(dir);
  std::vector<std::string> below;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (fstatat(fd, e->d_name, &info, 0) != 0) continue;
    const bool directory = S_ISDIR(info.st_mode);
    out.push_back({path, name, static_cast<uint64_t>(info.st_size), info.st_mtim.tv_sec, directory});
    if (directory) below.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : below)
    walk(host + "/" + name, path == "/" ? "/" + name : path + "/" + name, out);
}

void record(library::Library& lib, const std::string& disc, const std::vector<Entry>& entries) {
  library::DiscRecorder recorder(lib);
  recorder.begin(disc);
  library::LibraryEntry row;
  for (const Entry& e : entries) {
    row.path = e.path;
    row.name = e.name;
    row.size = e.size;
    row.mtime = e.mtime;
    row.isDirectory = e.isDirectory;
    recorder.add(row);
  }
  if (!recorder.commit(library::DiscPlace{"E", 0}, true)) std::fprintf(stderr, "commit failed\n");
}

// A fresh data directory `data` with drive E showing `tree`, made current.
void freshDataDirectory(const fs::path& data, const fs::path& tree) {
  fs::current_path(data.parent_path());  // not inside what is removed
  bench::makeDriveEData(data);
  bench::enterDriveEData(data, tree);
}

struct CatalogueRun {
  double seconds = 1e9;
  double scanThread = 0;    // processor seconds of the thread that scans
  double otherThreads = 0;  // of the library's recorder thread
  // Wall seconds of its parts: the library opened, the scan (its catalogue
  // renamed), the wait for the recorder and the commit, the library closed.
  double open = 0, scan = 0, commit = 0, close = 0;
};

// The catalogue of drive E as the check writes it, with the library beside
// it or not; the library's part ends with its connection closed.
CatalogueRun timeCatalogue(const fs::path& data, const fs::path& tree, bool withLibrary) {
  freshDataDirectory(data, tree);
  CatalogueRun run;
  const double threadBefore = processorSeconds(RUSAGE_THREAD);
  const double processBefore = processorSeconds(RUSAGE_SELF);
  run.seconds = secondsOf([&] {
    auto library = std::make_unique<catalog::CheckLibrary>();
    catalog::CatalogueWriter writer;
    if (withLibrary) {
      run.open = secondsOf([&] { library->open(); });
      writer.setObserver(library->startDisc("CD000000.DBF"));
    }
    run.scan = secondsOf([&] { writer.catalogueDisc("DISKINFO\\CD000000.DBF", 'E'); });
    if (withLibrary) run.commit = secondsOf([&] { library->finishDisc('E', 0); });
    run.close = secondsOf([&] { library.reset(); });
  });
  run.scanThread = processorSeconds(RUSAGE_THREAD) - threadBefore;
  run.otherThreads = processorSeconds(RUSAGE_SELF) - processBefore - run.scanThread;
  return run;
}

// "quennet /C" over drive E in a fresh data directory, output thrown away.
ProgramRun timeCheckProgram(const fs::path& data, const fs::path& tree) {
  freshDataDirectory(data, tree);
  return runCheckProgram(data, tree, false);
}

void treeCost(const fs::path& dir) {
  const fs::path tree = dir / "tree";
  std::mt19937 random(7);
  for (int d = 0; d < 5000; ++d) {
    const fs::path folder =
        tree / ("Folder " + std::to_string(d / 100)) / ("Sub folder " + std::to_string(d));
    fs::create_directories(folder);
    for (int f = 0; f < 20; ++f) {
      const int fd = open((folder / longName(random, d * 20 + f)).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) close(fd);
    }
  }
  // The program first, while this process is small: a child's peak memory
  // counts what it shared with its parent before its exec.
  const fs::path data = dir / "data";
  ProgramRun program;
  program.seconds = 1e9;
  for (int i = 0; i < 3; ++i) {
    const ProgramRun run = timeCheckProgram(data, tree);
    if (run.seconds < program.seconds) program = run;
  }
  std::vector<Entry> entries;
  double floor = 1e9;
  for (int i = 0; i < 3; ++i) {
    entries.clear();
    floor = std::min(floor, secondsOf([&] { walk(tree.string(), "/", entries); }));
  }
  double recording = 1e9;
  for (int i = 0; i < 3; ++i) {
    fs::remove(dir / "TREE.DB");
    library::Library lib;
    lib.openForWriting((dir / "TREE.DB").string());
    recording = std::min(recording, secondsOf([&] { record(lib, "CD000000.DBF", entries); }));
  }
  // The runs with and without the library alternate, so that a change of
  // the machine's load touches both alike; five of each, since the
  // library's cost is the difference of their best, which swings more
  // than either.
  CatalogueRun without, with;
  for (int i = 0; i < 5; ++i) {
    const CatalogueRun plain = timeCatalogue(data, tree, false);
    if (plain.seconds < without.seconds) without = plain;
    const CatalogueRun recorded = timeCatalogue(data, tree, true);
    if (recorded.seconds < with.seconds) with = recorded;
  }
  fs::current_path(dir);
  std::printf(
      "100,000-file tree (%zu entries): walk floor %.3f s\n"
      "  the recording alone (the recorder thread's work): %.3f s = %.2fx the floor\n"
      "  the check's catalogue without the library %.3f s = %.2fx the floor, with it %.3f s = %.2fx\n"
      "  the library adds %.2fx the floor to the check (target at most 0.30x: %s)\n"
      "  processor time of the catalogue's thread without the library %.3f s, with it %.3f s (+%.2fx the "
      "floor); of the other threads without it %.3f s, with it (the recorder included) %.3f s\n"
      "  with the library: opened in %.3f s, scanned in %.3f s, waited for and committed in %.3f s, closed "
      "in %.3f s\n"
      "  quennet /C: %.3f s = %.2fx the floor, peak memory %ld KB (target at most 32768 KB: %s), exit %d\n",
      entries.size(), floor, recording, recording / floor, without.seconds, without.seconds / floor,
      with.seconds, with.seconds / floor, (with.seconds - without.seconds) / floor,
      with.seconds - without.seconds <= 0.3 * floor ? "met" : "NOT met", without.scanThread, with.scanThread,
      (with.scanThread - without.scanThread) / floor, without.otherThreads, with.otherThreads, with.open,
      with.scan, with.commit, with.close, program.seconds, program.seconds / floor, program.peakKilobytes,
      program.peakKilobytes <= 32768 ? "met" : "NOT met", program.status);
  fs::remove_all(tree);
  fs::remove_all(data);
}

}  // namespace

int main(int argc, char** argv) {
  const bool treeOnly = argc > 1 && std::string(argv[1]) == "--tree";
  const bool searchOnly = argc > 1 && std::string(argv[1]) == "--search";
  if (treeOnly || searchOnly) {
    --argc;
    ++argv;
  }
  const fs::path dir = fs::absolute(argc > 1 ? argv[1] : "/tmp/library-bench");
  const int discs = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int files = argc > 3 ? std::atoi(argv[3]) : 1000;
  fs::remove_all(dir);
  fs::create_directories(dir);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average at start: %.2f\n", load[0]);

  if (!searchOnly) treeCost(dir);
  if (treeOnly) {
    if (getloadavg(load, 3) > 0) std::printf("load average at end: %.2f\n", load[0]);
    return 0;
  }

  // The library and the text file of the same full paths.
  const std::string libraryPath = (dir / "LIBRARY.DB").string();
  std::mt19937 random(42);
  std::string exactName;
  const double build = secondsOf([&] {
    library::Library lib;
    lib.openForWriting(libraryPath);
    std::ofstream paths(dir / "paths.txt");
    std::vector<Entry> entries;
    for (int d = 0; d < discs; ++d) {
      char disc[32];
      std::snprintf(disc, sizeof disc, "CD%06d.DBF", d);
      entries.clear();
      for (int f = 0; f < files; ++f) {
        const std::string path = "/" + kWords[random() % kWords.size()] + " " + std::to_string(f / 50) + "/" +
                                 kWords[random() % kWords.size()];
        entries.push_back({path, longName(random, f), 1000 + random() % 5000000000ULL, 1500000000, false});
        paths << disc << path << '/' << entries.back().name << '\n';
      }
      if (d == discs / 2) exactName = entries[files / 2].name;
      record(lib, disc, entries);
    }
  });
  // The name lists' mirror, as the check leaves it beside the library.
  double mirrorWrite = 0;
  {
    library::Library lib;
    lib.openForWriting(libraryPath);
    mirrorWrite = secondsOf([&] { lib.writeNameMirror(); });
  }
  const auto librarySize = fs::file_size(libraryPath);
  const auto textSize = fs::file_size(dir / "paths.txt");
  std::printf(
      "%d discs x %d files: library built in %.1f s, %.1f MB (%.0f bytes a file); the paths as text %.1f "
      "MB\n",
      discs, files, build, librarySize / 1e6, static_cast<double>(librarySize) / (discs * files),
      textSize / 1e6);
  const fs::path mirrorPath = library::nameMirrorPath(libraryPath);
  std::printf("the name lists' mirror %s: %.1f MB, written in %.3f s\n", mirrorPath.filename().c_str(),
              fs::exists(mirrorPath) ? fs::file_size(mirrorPath) / 1e6 : 0.0, mirrorWrite);

  library::Library lib;
  lib.openForReading(libraryPath);
  struct Query {
    const char* kind;
    std::string pattern;
    std::string grepText;
    double target;  // the most allowed, as a fraction of grep
  };
  const std::vector<Query> queries = {
      {"three words", "*mountains sunset Berlin*", "mountains sunset Berlin", 0.1},
      {"two words", "*wedding rehearsal*", "wedding rehearsal", 0.1},
      {"one word", "*harbour*", "harbour", 0.1},
      {"extension", "*.flac", ".flac", 0.1},
      {"exact name", exactName, exactName, 0.1},
      {"two literals", "*19*-7?.mp4", "19", 1.0},
      {"no three literals", "h?l*y*.m?4", "h", 1.0},
  };
  for (const Query& q : queries) {
    // Not to /dev/null: grep stops at the first match when it sees its
    // output thrown away.
    std::string command = "grep -c -F -e '" + q.grepText + "' " + (dir / "paths.txt").string() + " > " +
                          (dir / "grep.out").string();
    const double grep = bestOf(kSearchRuns, [&] {
      if (std::system(command.c_str()) != 0) {
      }
    });
    const library::NamePattern pattern(q.pattern, library::NamePattern::Case::Ignore);
    // Counted as grep counts; then delivered row by row, as quenfind lists them.
    uint64_t found = 0;
    size_t delivered = 0;
    bool usedIndex = false;
    bool usedMirror = false;
    const double search = bestOf(kSearchRuns, [&] {
      library::LibrarySearch s(lib.database(), pattern, library::LibrarySearch::Target::Name,
                               lib.nameMirror());
      s.count(found);
      usedIndex = s.usedIndex();
      usedMirror = s.usedMirror();
    });
    const double rows = bestOf(kSearchRuns, [&] {
      library::LibrarySearch s(lib.database(), pattern, library::LibrarySearch::Target::Name,
                               lib.nameMirror());
      delivered = 0;
      s.run([&](const library::LibraryMatch&) { ++delivered; });
    });
    // The same count with every name read through SQLite, as without the mirror.
    uint64_t foundWithout = 0;
    const double without = bestOf(kSearchRuns, [&] {
      library::LibrarySearch s(lib.database(), pattern, library::LibrarySearch::Target::Name);
      s.count(foundWithout);
    });
    std::printf(
        "%-18s %-34.34s %7llu matches  counted %7.2f ms (%s%s)  grep -c -F %7.2f ms  = %.3fx (target <= "
        "%.1fx: "
        "%s); rows delivered %7.2f ms = %.3fx; counted without the mirror %7.2f ms = %.3fx%s\n",
        q.kind, q.pattern.c_str(), static_cast<unsigned long long>(found), search * 1000,
        usedIndex ? "index" : "every pack", usedMirror ? ", mirror" : "", grep * 1000, search / grep,
        q.target, search / grep <= q.target ? "met" : "NOT met", rows * 1000, rows / grep, without * 1000,
        without / grep, delivered == found && foundWithout == found ? "" : " (DIFFERENT COUNT)");
  }
  if (getloadavg(load, 3) > 0) std::printf("load average at end: %.2f\n", load[0]);
  return 0;
}
