#pragma once
// PackCursor: finds the name packs (NamePack.h) that hold a rising sequence
// of row ids, the candidates of a search. A pack near the one at hand is
// reached by stepping the table in id order, which costs little more than
// reading the pack's row; a far one by a seek. A search of many candidates
// thus walks the packs once, and one of few candidates seeks only the packs
// it needs. Only the packs that hold a candidate are read (SQLite copies a
// BLOB whenever it is read, so a step never takes the pack along), and of
// those at first only the head (tables and paths) and the rows asked for;
// a pack asked for many rows is read whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "library/NamePack.h"
#include "library/Sqlite.h"

namespace library {

class PackCursor {
 public:
  explicit PackCursor(Database& db);

  enum class Result {
    Found,    // pack() holds the id
    Missing,  // no pack holds it: a row removed since the index listed it
    Failed,   // the library could not be read, or the pack is damaged
  };
  // Ids must be asked in ascending order.
  Result moveTo(int64_t id);

  // The row of `id` (moved to with Found); its texts are valid until the
  // next call. False when the row is damaged or could not be read.
  bool row(int64_t id, PackRow& row);
  std::string_view disc() const { return disc_; }

 private:
  Result seek(int64_t id);
  void takeRow();
  bool openPack();

  Database& db_;
  Statement forward_;   // the packs from a first id on, without their BLOBs
  Statement holding_;   // the first id of the pack that may hold an id
  BlobReader blob_;     // the packs that hold an id asked for
  std::string bytes_;   // the pack at hand: its head, or all of it
  std::string record_;  // a row read on its own
  bool whole_ = false;
  int rowsRead_ = 0;
  bool atRow_ = false;
  bool opened_ = false;
  int64_t firstId_ = 0;
  int64_t endId_ = 0;  // one past the pack's last id
  NamePackReader reader_;
  std::string_view disc_;
};

}  // namespace library
