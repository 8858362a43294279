// dbfdump: prints a table's fields, index tags and records.
//
//   dbfdump [--tag NAME] FILE.DBF
//
// Without --tag the records come in record order; with it, in the order of
// that tag of the table's compound index (FILE.CDX). Exit status 0, or 1
// when the table (or the tag) cannot be read, 2 for a mistake on the command
// line. --help and --version print and exit 0.
#include <cstdio>
#include <iostream>
#include <string>

#include "TableDump.h"
#include "core/Version.h"

namespace {

const char kHelp[] =
    "Usage: dbfdump [--tag NAME] FILE.DBF\n"
    "Print an xBase table (a Quennet control table or disc catalogue, or any other\n"
    "FoxPro 2 or dBASE table): its fields, the tags of its compound index and its\n"
    "records, with memo texts. Nothing is written to the table.\n"
    "\n"
    "      --tag NAME  show the records in the order of the index tag NAME of the\n"
    "                  compound index FILE.CDX (default: record order)\n"
    "      --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status: 0, or 1 when the table or the tag cannot be read, 2 for a mistake\n"
    "on the command line.\n";

}  // namespace

int main(int argc, char** argv) {
  DumpRequest request;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      std::fputs(argument == "--help" ? kHelp : versionLine("dbfdump").c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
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
