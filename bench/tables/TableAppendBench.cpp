// Appends catalogue records (FILENAME C(12), PATH C(45), SIZE N(8), DATE D)
// with the FILENAME tag to a new table and closes it, for 100,000 and
// 1,000,000 records, once with the keys going into the tag one by one and
// once with the tag built in one pass at the close (as a catalogue is
// written); prints records per second, the peak memory of the process, the
// ratio to the floor (the same record bytes written with a plain buffered
// write loop in this run), how the processor time per record grows from
// 100,000 to 1,000,000 records (the one-pass build must stay within 1.2x),
// the processor time of the close alone, and the index sizes.
// Usage: bench_table_append [directory]   (default: a new folder under /tmp)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRecordLength = 1 + 12 + 45 + 8 + 8;

// A file name of the k-th record: a mix of runs with shared prefixes and
// scattered names, as a disc gives them.
std::string fileName(long k) {
  char text[32];
  unsigned long h = static_cast<unsigned long>(k) * 2654435761ul;
  switch (k % 4) {
    case 0:
      std::snprintf(text, sizeof text, "DATA%04ld.DAT", (k / 4) % 10000);
      break;
    case 1:
      std::snprintf(text, sizeof text, "IMG_%04lu.JPG", h % 10000);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%c%c%06lu.TXT", 'A' + static_cast<char>(h % 26),
                    'A' + static_cast<char>((h / 26) % 26), (h / 676) % 1000000);
      break;
    default:
      std::snprintf(text, sizeof text, "README.TXT");
      break;
  }
  return text;
}

std::string record(long k) {
  char text[kRecordLength + 1];
  std::snprintf(text, sizeof text, " %-12.12s%-45.45s%8ld%s", fileName(k).c_str(), "\\SOME\\DIRECTORY\\",
                k % 100000000, "19940315");
  return std::string(text, kRecordLength);
}

double seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double writeFloor(const std::string& path, long n) {
  Clock::time_point start = Clock::now();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return -1;
  for (long k = 0; k < n; ++k) {
    std::string bytes = record(k);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
  }
  std::fclose(out);
  return seconds(start);
}

// Processor time of this process so far (user and system), which a busy
// machine does not inflate the way it inflates the wall clock.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

struct AppendRun {
  double wall = -1;
  double closeCpu = 0;
};

AppendRun appendTable(const std::string& path, long n, bool tagAtClose) {
  AppendRun run;
  Clock::time_point start = Clock::now();
  Code4 context;
  context.setRefuseOverwrite(false);
  Field4info fields(context);
  fields.add("FILENAME", 'C', 12, 0);
  fields.add("PATH", 'C', 45, 0);
  fields.add("SIZE", 'N', 8, 0);
  fields.add("DATE", 'D', 1, 0);
  Tag4info tags(context);
  tags.add("FILENAME", "FILENAME", nullptr, 0, 0);
  Data4 data;
  if (data.create(context, path.c_str(), fields, &tags) != 0) return run;
  data.gatherAppends(true);  // as the catalogue writer does
  if (tagAtClose && data.buildTagsAtClose() != 0) return run;
  Field4 name, dir, size, date;
  name.init(data, "FILENAME");
  dir.init(data, "PATH");
  size.init(data, "SIZE");
  date.init(data, "DATE");
  for (long k = 0; k < n; ++k) {
    data.appendStart(0);
    name.assign(fileName(k).c_str());
    dir.assign("\\SOME\\DIRECTORY\\");
    size.assignInt(k % 100000000);
    date.assign("19940315");
    data.append();
  }
  const double closeStart = cpuSeconds();
  if (data.close() != 0) return run;
  run.closeCpu = cpuSeconds() - closeStart;
  run.wall = seconds(start);
  return run;
}

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1]
                             : std::filesystem::temp_directory_path().string() + "/quennet-bench-" +
                                   std::to_string(getpid());
  std::filesystem::create_directories(dir);
  for (bool tagAtClose : {false, true}) {
    std::printf("%s\n", tagAtClose ? "FILENAME tag built in one pass at the close:"
                                   : "FILENAME tag filled key by key:");
    double perRecordAt100k = 0;
    for (long n : {100000L, 1000000L}) {
      double cpuStart = cpuSeconds();
      double floor = writeFloor(dir + "/FLOOR.BIN", n);
      double floorCpu = cpuSeconds() - cpuStart;
      cpuStart = cpuSeconds();
      AppendRun run = appendTable(dir + "/CD000001.DBF", n, tagAtClose);
      double engineCpu = cpuSeconds() - cpuStart;
      if (floor < 0 || run.wall < 0) {
        std::printf("%ld records: failed\n", n);
        return 1;
      }
      double perRecord = engineCpu / static_cast<double>(n);
      std::printf("%8ld records: %.2f s, %.0f records/s, floor %.3f s, ratio %.1fx, peak memory %ld MB\n", n,
                  run.wall, static_cast<double>(n) / run.wall, floor, run.wall / floor, peakMegabytes());
      std::printf("%8s processor time: %.2f s (%.3f us a record; close %.3f s), floor %.3f s, ratio %.1fx\n",
                  "", engineCpu, perRecord * 1e6, run.closeCpu, floorCpu, engineCpu / floorCpu);
      std::printf("%8s index file: %.1f MB\n", "",
                  static_cast<double>(std::filesystem::file_size(dir + "/CD000001.CDX")) / 1e6);
      if (perRecordAt100k > 0) {
        std::printf("%8s processor time per record 1,000,000 / 100,000: %.2f (%s)\n", "",
                    perRecord / perRecordAt100k,
                    tagAtClose ? "target at most 1.20" : "n log n would give 1.20");
      } else {
        perRecordAt100k = perRecord;
      }
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
