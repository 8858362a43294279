#pragma once
// NameMirrorDraft: the next name mirror (NameMirror.h), written while a disc
// is recorded, so that nothing is read back from the library after its
// commit. Writing the mirror anew from the library after each disc read
// every list back through SQLite, the new disc's from the write-ahead log
// a page at a time, and the check waited for that at its end.
//
// The draft is begun inside the disc's transaction, before its old rows
// are removed, when the mirror on disk is of the library's state then (or
// the library holds no pack, so that there is nothing older to keep). The
// packs of every other disc keep their lists, in the same order, at the
// file's start; the new disc's ids come after every id before (ids are
// never used again), so its lists follow them. The draft leaves room for
// the kept lists and writes each new list behind it as the disc's packs
// are written. The kept lists are copied from the old mirror (not through
// SQLite) at the start, while the disc is read, and put on the disk then.
// After the commit, finish() ends the file as the writer does
// (NameMirrorFile.h) with the version the commit drew, and renames it over
// the mirror: the file is byte for byte the one writeNameMirror would
// write. When anything does not hold (the mirror on disk is no longer of
// the state noted, a write fails), the draft is dropped, with its file,
// and the caller writes the mirror from the library instead.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/NameMirrorFile.h"
#include "library/Sqlite.h"
#include "platform/File.h"

namespace library {

class NameMirrorDraft {
 public:
  // Begins the draft for disc `disc` inside the write transaction open on
  // `db`, before the disc's old rows are removed; `hostPath` is the
  // mirror's. False (no draft) when the mirror on disk is not of the
  // library's state or the draft's file cannot be made.
  bool begin(Database& db, const std::string& hostPath, const std::string& disc);
  bool active() const { return file_ != nullptr; }
  // A pack of the disc, as it is written into the library.
  void addPack(int64_t firstId, int64_t rows, std::string_view list);
  // The names_version the disc's commit draws, read inside it.
  void noteVersion(std::optional<int64_t> version);
  // After the commit: completes the draft and renames it over the mirror.
  // False, with the draft dropped, when it could not be.
  bool finish();
  // Forgets the draft and removes its file.
  void drop();

 private:
  // A run of kept lists side by side in the old mirror.
  struct Piece {
    uint64_t from = 0;
    uint64_t bytes = 0;
  };
  bool keepOtherDiscs(const std::string& hostPath, int64_t version);

  std::string path_;
  std::string disc_;
  std::optional<int64_t> before_;  // the mirror's version at begin; none when there were no packs
  std::optional<int64_t> after_;   // the version the commit drew
  // While the draft is begun: the mirror of before_ and its lists kept.
  std::unique_ptr<File> old_;
  std::vector<Piece> kept_;
  std::unique_ptr<MirrorFile> file_;
  MirrorDirectory directory_;
};

}  // namespace library
