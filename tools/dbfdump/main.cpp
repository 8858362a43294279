// dbfdump: prints a table's fields, index tags and records.
//
//   dbfdump [--tag NAME] FILE.DBF
//
// Without --tag the records come in record order; with it, in the order of
// that tag of the table's compound index (FILE.CDX). Exit status 0, or 1
// when the table (or the tag) cannot be read, 2 for a mistake on the command
// line.
#include <cstdio>
#include <iostream>
#include <string>

#include "TableDump.h"

int main(int argc, char** argv) {
  DumpRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--tag" && i + 1 < argc) {
      request.tag = argv[++i];
    } else if (!argument.empty() && argument[0] != '-' && request.tablePath.empty()) {
      request.tablePath = argument;
    } else {
      request.tablePath.clear();
      break;
    }
  }
  if (request.tablePath.empty()) {
    std::fprintf(stderr, "usage: dbfdump [--tag NAME] FILE.DBF\n");
    return 2;
  }
  std::string error;
  if (!dumpTable(request, std::cout, error)) {
    std::cout.flush();
    std::fprintf(stderr, "dbfdump: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
