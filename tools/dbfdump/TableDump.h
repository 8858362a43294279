#pragma once
// TableDump: a readable picture of one xBase table (its fields, its index
// tags and its records), for people who want to see what a catalogue or a
// control table holds. Files are only read.
//
//   DISKINFO/CD000000.DBF: 3 records
//   FILENAME  C  12
//   PATH      C  45
//   SIZE      N   8 0
//   DATE      D   8
//   tag FILENAME: FILENAME
//
//   recno  FILENAME      PATH      SIZE      DATE
//       1  README.TXT    \             1234  19940315
//
// A record marked deleted shows "*" after its number. Text is shown in UTF-8
// (code page 437 bytes converted); control bytes of memos as \r, \n, \xNN.

#include <ostream>
#include <string>

struct DumpRequest {
  std::string tablePath;  // host path of the .DBF file
  std::string tag;        // empty: record order; else the tag's order
};

// Writes the picture of the table to `out`. On failure returns false with
// `error` naming the file and what was wrong (nothing more is written after
// the failure was met).
bool dumpTable(const DumpRequest& request, std::ostream& out, std::string& error);

// The host path of a table's memo or index file: the table's extension
// replaced by `extension` (".FPT", ".CDX"), in the case of the table's own
// extension (x.dbf gives x.cdx).
std::string companionPath(const std::string& tablePath, const std::string& extension);
