#pragma once
// PackCursor: finds the name packs (NamePack.h) that hold a rising sequence
// of row ids, the candidates of a search, or walks every pack in id order.
// A pack near the one at hand is reached by stepping the table in id order,
// which costs little more than reading the pack's row; a far one by a seek.
// A search of many candidates thus walks the packs once, and one of few
// candidates seeks only the packs it needs.
//
// The names come from the packs' name lists (NameList.h), which is all that
// checking a name takes. SQLite copies a BLOB whenever it is read (some 16
// KB a list), so what is read follows what is asked: for candidates that
// lie close together, or a walk of every pack, each step brings its pack's
// whole list along; for sparse ones only the entries asked for are read
// from the lists where they lie (their offsets, then their bytes), and a
// list is read whole once enough of its entries are asked for. The pack
// itself is read when a row of it is asked for: at first only its head
// (tables and paths) and the rows asked for, the whole of it when many are,
// and whole at once after a pack of which many were.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/NameList.h"
#include "library/NamePack.h"
#include "library/Sqlite.h"

namespace library {

class PackCursor {
 public:
  // How the names of the packs reached are read.
  enum class NameReading {
    WholeLists,  // each pack's whole list, brought along by the step that reaches it
    Entries,     // the entries asked for, one by one, until a list is asked for often
  };
  explicit PackCursor(Database& db, NameReading reading = NameReading::WholeLists);

  enum class Result {
    Found,    // the cursor is at the pack that holds the id
    Missing,  // no pack holds it: a row removed since the index listed it
    Failed,   // the library could not be read, or the pack is damaged
  };
  // Ids must be asked in ascending order.
  Result moveTo(int64_t id);
  // The first pack and each one after it (Missing past the last).
  Result first();
  Result next();

  // The pack at hand: its ids are firstId() .. endId() - 1.
  int64_t firstId() const { return firstId_; }
  int64_t endId() const { return endId_; }
  std::string_view disc() const { return disc_; }

  // The name of `id` in the pack at hand, valid until the cursor moves on
  // (reading entries, or until another row's name is asked for). False when
  // its entry is damaged or could not be read.
  bool name(int64_t id, std::string_view& name, bool& isDirectory);
  // The row of `id` in the pack at hand, its name from the name list; its
  // path is valid until the next call. False when the row is damaged or
  // could not be read.
  bool row(int64_t id, PackRow& row);
  // The same for a row whose name and kind were read elsewhere (the name
  // lists' mirror, NameMirror.h): the pack's name list is not read.
  bool row(int64_t id, std::string_view name, bool isDirectory, PackRow& row);

 private:
  Result seek(int64_t id);
  Result arrive();
  bool openPack();
  // The pack's name list, entry by entry (NameReading::Entries).
  bool openNames();
  bool readEntry(int64_t id, std::string_view& name, bool& isDirectory);
  bool readWholeList();

  Database& db_;
  NameReading reading_;
  Statement forward_;  // the packs from a first id on (with their name lists: WholeLists)
  Statement holding_;  // the first id of the pack that may hold an id
  BlobReader blob_;    // the packs whose rows are asked for
  NameListReader nameReader_;
  bool listRead_ = false;  // nameReader_ holds the pack's whole list
  // Entries: the name lists read where they lie, and the last entry read,
  // which stays until the cursor moves on (its row is often asked for next).
  BlobReader namesBlob_;
  NameEntryReader entryReader_;
  bool namesOpened_ = false;
  int entriesRead_ = 0;
  std::string list_;
  std::string listPart_;  // the list's head, or an entry's offsets
  std::string entry_;
  int64_t entryId_ = -1;
  std::string_view entryName_;
  bool entryIsDirectory_ = false;
  std::string bytes_;   // the pack at hand: its head, or all of it
  std::string record_;  // a row read on its own
  bool whole_ = false;
  int rowsRead_ = 0;            // of the pack at hand
  bool lastPackWhole_ = false;  // more than kRowsReadAlone rows asked of the last pack opened
  bool atRow_ = false;
  bool packOpened_ = false;
  int64_t rows_ = 0;
  int64_t firstId_ = 0;
  int64_t endId_ = 0;  // one past the pack's last id
  NamePackReader reader_;
  std::string_view disc_;
};

}  // namespace library
