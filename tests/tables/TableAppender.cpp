// Test helper: appends catalogue records to a table until it has appended
// `count` of them or is killed. Record k (from 0) holds FILENAME "F" and k in
// seven digits, SIZE k. The table is created when it does not exist, with
// the FILENAME tag. Usage: table_appender <table> <first k> <count>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/File.h"
#include "tables/engine/Code4.h"
#include "tables/engine/Data4.h"
#include "tables/engine/Field4.h"
#include "tables/engine/Field4info.h"
#include "tables/engine/Tag4info.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const char* path = argv[1];
  long first = std::atol(argv[2]);
  long count = std::atol(argv[3]);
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
  }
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
    if (data.append() != 0) return 1;
  }
  return data.close() == 0 ? 0 : 1;
}
