#pragma once
// DiscIndexWriter: the name packs (NamePack.h) with their name lists
// (NameList.h), and the runs of the name index (NameGrams.h) of one disc's
// rows, written as the rows come, inside the transaction of whoever records
// the disc. Both recording a disc and upgrading a library of an earlier
// layout go through it, so the index is always built one way.

#include <cstdint>
#include <string>
#include <vector>

#include "library/NameGrams.h"
#include "library/NameList.h"
#include "library/NamePack.h"
#include "library/Sqlite.h"

namespace library {

class DiscIndexWriter {
 public:
  explicit DiscIndexWriter(Database& db) : db_(db) {}

  // Starts the rows of `disc`. False when the library cannot be written.
  bool begin(const std::string& disc);
  // The row of `id`; ids must ascend. Directories go into the packs only: a
  // search finds files. False when writing failed.
  bool add(int64_t id, const PackRow& row);
  // Writes the pack and the run under way. False when writing failed.
  bool finish();
  // Drops whatever is pending and gives its memory back.
  void discard();

 private:
  bool flushPack();
  bool flushRun();

  Database& db_;
  std::string disc_;
  Statement insertPack_;
  Statement insertGram_;
  Statement insertRun_;
  Statement lastRun_;
  NamePackWriter pack_;
  NameListWriter names_;  // the same rows' names, for the check of a search's candidates
  int64_t packFirstId_ = -1;
  int64_t nextId_ = -1;  // the id that continues the pack under way
  // The run under way: its first and last file ids, and the pairs
  // (trigram << 32 | id - first id) of its names.
  int64_t runFirstId_ = -1;
  int64_t runLastId_ = -1;
  std::vector<uint64_t> runGrams_;
  std::vector<uint64_t> sortSpace_;
  std::string foldedName_;
};

}  // namespace library
