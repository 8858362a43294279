// Speed and size of the library.
//
//   bench_library [DIR] [DISCS] [FILES]
//
// In DIR (default /tmp/library-bench, made afresh) it
//   1. makes a tree of 100,000 files in 5,000 directories, times the walk
//      floor over it (readdir and one fstatat per entry) and the recording
//      of the same entries as one disc of the library, and shows the peak
//      memory of the process;
//   2. records DISCS (1000) discs of FILES (1000) files with realistic long
//      names, writes the same full paths to a text file, and times, best of
//      five after a warm-up, `grep -c -F` on that file against the library
//      search for patterns with three or more literal characters, an exact
//      name, and patterns without three literal characters in a row.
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
#include <random>
#include <string>
#include <vector>

#include "library/DiscRecorder.h"
#include "library/Library.h"
#include "library/LibrarySearch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double bestOf(int runs, const std::function<void()>& work) {
  work();  // warm-up
  double best = 1e9;
  for (int i = 0; i < runs; ++i) best = std::min(best, secondsOf(work));
  return best;
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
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
  std::printf(
      "100,000-file tree (%zu entries): walk floor %.3f s, library recording %.3f s = %.2fx the floor "
      "(target <= 0.30x); peak memory of this benchmark %.1f MB, the tree's entries held in memory "
      "included (quennet /C's own peak: /usr/bin/time -v)\n",
      entries.size(), floor, recording, recording / floor, peakKilobytes() / 1024.0);
  fs::remove_all(tree);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path dir = argc > 1 ? argv[1] : "/tmp/library-bench";
  const int discs = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int files = argc > 3 ? std::atoi(argv[3]) : 1000;
  fs::remove_all(dir);
  fs::create_directories(dir);
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) > 0) std::printf("load average at start: %.2f\n", load[0]);

  treeCost(dir);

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
  const auto librarySize = fs::file_size(libraryPath);
  const auto textSize = fs::file_size(dir / "paths.txt");
  std::printf(
      "%d discs x %d files: library built in %.1f s, %.1f MB (%.0f bytes a file); the paths as text %.1f "
      "MB\n",
      discs, files, build, librarySize / 1e6, static_cast<double>(librarySize) / (discs * files),
      textSize / 1e6);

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
    const double grep = bestOf(5, [&] {
      if (std::system(command.c_str()) != 0) {
      }
    });
    const library::NamePattern pattern(q.pattern, library::NamePattern::Case::Ignore);
    size_t found = 0;
    bool usedIndex = false;
    const double search = bestOf(5, [&] {
      library::LibrarySearch s(lib.database(), pattern, library::LibrarySearch::Target::Name);
      found = 0;
      s.run([&](const library::LibraryMatch&) { ++found; });
      usedIndex = s.usedIndex();
    });
    std::printf(
        "%-18s %-40.40s %7zu matches  library %8.2f ms (%s)  grep -c -F %7.2f ms  = %.3fx (target <= %.1fx: "
        "%s)\n",
        q.kind, q.pattern.c_str(), found, search * 1000, usedIndex ? "index" : "every row", grep * 1000,
        search / grep, q.target, search / grep <= q.target ? "met" : "NOT met");
  }
  if (getloadavg(load, 3) > 0) std::printf("load average at end: %.2f\n", load[0]);
  return 0;
}
