// Test helper: appends catalogue records to a table until it has appended
// `count` of them or is killed. Record k (from 0) holds FILENAME "F" and k in
// seven digits, SIZE k; with "marked", the records whose k leaves 1 when
// divided by 3 are appended marked for deletion. The table is created when it
// does not exist, with the FILENAME tag; with "atclose", a table it creates
// has its tag built in one pass when it is closed. Or packs the table.
// Usage: table_appender <table> <first k> <count> [marked | atclose]
//        table_appender <table> pack
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/File.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

namespace {

int pack(const char* path) {
  Code4 context;
  Data4 data;
  if (data.open(context, path) != 0 || data.pack() != 0) return 1;
  return data.close() == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "pack") == 0) return pack(argv[1]);
  if (argc != 4 && argc != 5) return 2;
  const char* path = argv[1];
  long first = std::atol(argv[2]);
  long count = std::atol(argv[3]);
  bool marked = argc == 5 && std::strcmp(argv[4], "marked") == 0;
  bool atClose = argc == 5 && std::strcmp(argv[4], "atclose") == 0;
  Code4 context;
  Data4 data;
  if (pathExists(path)) {
    if (data.open(context, path) != 0) return 1;
  } else {
    Field4info fields(context);
    fields.add("FILENAME", 'C', 12, 0);
    fields.add("PATH", 'C', 45, 0);
    fields.add("SIZE", 'N', 8, 0);
    fields.add("DATE", 'D', 8, 0);
    Tag4info tags(context);
    tags.add("FILENAME", "FILENAME", nullptr, 0, 0);
    if (data.create(context, path, fields, &tags) != 0) return 1;
    if (atClose && data.buildTagsAtClose() != 0) return 1;
  }
  // Appends as the catalogue writer makes them, in batches: the header's
  // count must still never run ahead of the records.
  data.gatherAppends(true);
  Field4 name, dir, size, date;
  name.init(data, "FILENAME");
  dir.init(data, "PATH");
  size.init(data, "SIZE");
  date.init(data, "DATE");
  for (long k = first; k < first + count; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "F%07ld", k);
    data.appendStart(0);
    name.assign(text);
    dir.assign("\\APPENDED\\");
    size.assignInt(k);
    date.assign("19940315");
    if (marked && k % 3 == 1) data.deleteRec();
    if (data.append() != 0) return 1;
  }
  return data.close() == 0 ? 0 : 1;
}
