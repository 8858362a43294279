#pragma once
// TailPages: keeps in SQLite's page cache, while a disc is recorded, the
// pages that its transaction changes again and again: the path from each
// table's root to the leaf where its rows are appended (the disc's rows go
// after every id there is, its runs after every run, its packs' index
// entries after the disc's own).
//
// The cache holds some 30 of the library's 64 KB pages. When it is full,
// SQLite writes the page left unused longest to the log before the
// transaction ends. A page written so and changed afterwards is written
// again over its own frame, and the commit then reads back and sums again
// every frame from that one on (some 13 MB for a disc of 100,000 files,
// on the wait after the scan). The tails of the `file` and `name_pack`
// tables are changed every few rows, but a run of the name index writes
// some 50 pages at once and leaves them the longest unused; `name_run` and
// `name_gram` are changed only as runs are written. Reading every tail now
// and then, as the disc's rows are written, makes them the pages used
// last, so that SQLite writes the pages that are finished instead.
//
// A read that fails fails the disc like a write: it may have had to write
// a page out to make room, and SQLite ends the transaction after an error
// writing or reading the log.

#include <cstddef>
#include <string>

#include "library/Sqlite.h"

namespace library {

class TailPages {
 public:
  // Every 256 KB written (four pages) the tails are read again: well within
  // the pages that SQLite keeps beside a dozen tails.
  static constexpr size_t kBytesBetweenReads = size_t{256} << 10;

  explicit TailPages(Database& db) : db_(db) {}

  // Prepares the read of the tails of disc `disc`'s tables. False when it
  // cannot be prepared.
  bool begin(const std::string& disc);
  // `bytes` more have been written into the disc's tables; reads the tails
  // once kBytesBetweenReads have been written since it last did. False when
  // that read failed.
  bool wrote(size_t bytes);
  void discard();

 private:
  Database& db_;
  Statement read_;
  size_t sinceRead_ = 0;
};

}  // namespace library
