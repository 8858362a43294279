#pragma once
// NameMirror: the name lists of the library (NameList.h) copied into a file
// of their own beside it, LIBRARY.NAM, which a search maps and reads in
// place. SQLite copies every BLOB it returns, so a search that must read
// every list (a broad pattern) spent most of its time copying them; the
// mirror is read without a copy.
//
// It is a cache: everything in it comes from LIBRARY.DB and it may be
// deleted at any time. The library's meta table holds `names_version`, a
// random value drawn when the mirror is written and cleared by triggers on
// name_pack at any insert, delete or update of a pack, whoever makes it
// (see LibrarySchema.h). The mirror records the value it was written from;
// a search uses it only when the value read in the search's own read
// transaction is the same, and reads everything through SQLite when it is
// not, or when anything in the mirror does not hold together.
//
// Byte layout (integers little-endian):
//
//   OFFSET        SIZE      CONTENT
//   0             8         magic "QNMIRR02"
//   8             8         names_version of the library state mirrored
//   16            4         P, the packs
//   20            4         D, the bytes of the disc names
//   24            8         S, the file's whole size
//   32            8         hash of the disc names and the directory
//                           together (core::hashBytes)
//   40            rest      the name lists, each as name_pack.names holds it
//   S - 32P - D   D         the disc names (catalogue names, each once per run
//                           of packs of one disc)
//   S - 32P       32 * P    the directory, ascending by first_id, an entry a pack:
//                             0  8  first_id
//                             8  8  offset of its name list in the file
//                             16 4  bytes of its name list
//                             20 4  rows (ids first_id .. first_id + rows - 1)
//                             24 4  offset of its disc's name in the disc names
//                             28 4  bytes of its disc's name
//
// The directory comes last so that the file is written in one pass over
// the packs; the header, written last, tells where it is.
//
// It is written from the library (writeNameMirror below) or, by a check,
// from a draft filled while a disc is recorded (NameMirrorDraft.h); both
// end the file alike (NameMirrorFile.h) and give the same bytes.
//
// The file is written whole under a temporary name, put on the disk, and
// renamed over the old one: a reader finds the old file or the new one,
// never a part (a file is never changed once it has its name, so a reader
// that has it mapped keeps reading the state it mapped). The sync matters
// after a power cut: without it the file system may keep the rename and
// lose some of the data blocks, leaving a file of the right size whose
// lists hold zeros or stale bytes in places, and a zeroed name checks as
// well as any other. Whatever else is wrong (a short file, another magic, a
// directory entry or a list outside the file, a list that fails its
// checks, a directory whose hash is not the header's) is refused, and the
// search reads the library instead. The names themselves are not hashed:
// reading every list's bytes to check it would cost a broad search as much
// as it saves; they are as sound as the library's own copies of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "library/NameList.h"
#include "library/Sqlite.h"
#include "platform/FileStamp.h"
#include "platform/MappedFile.h"

namespace library {

// The mirror's file beside the library `libraryHostPath`: its name with the
// extension ".NAM" ("/data/LIBRARY.DB" -> "/data/LIBRARY.NAM").
std::string nameMirrorPath(const std::string& libraryHostPath);

// The names_version of the library as `db`'s current transaction sees it;
// none when the library has no such value or lacks any of the triggers
// that keep it (changes to the packs would not change it).
std::optional<int64_t> readNamesVersion(Database& db);

// The mirror's version as the file at `hostPath` records it; none when
// there is no file or it is not a mirror.
std::optional<int64_t> mirroredVersion(const std::string& hostPath);

// The temporary name of a draft written while a disc is recorded
// (NameMirrorDraft.h), beside the mirror at `hostPath`.
std::string nameMirrorDraftPath(const std::string& hostPath);

// Writes the mirror of `db`'s packs to `hostPath` when the file there does
// not already mirror the library's state, drawing names_version first
// when the packs changed since it was drawn. Reads every pack in one read
// transaction and streams the lists to the file (one list in memory at a
// time). True when the file mirrors the library afterwards; on a failure
// the old file (if any) stays and no temporary file is left.
bool writeNameMirror(Database& db, const std::string& hostPath);

// A mirror mapped for reading. The directory is checked once, when the file
// is mapped; each list is checked where it is read (NameListReader).
class NameMirrorReader {
 public:
  struct Pack {
    int64_t firstId = 0;
    int64_t rows = 0;
    std::string_view list;
    std::string_view disc;
  };

  // Maps the file at `hostPath`, again when it was replaced since it was
  // mapped. False when there is no usable mirror there.
  bool refresh(const std::string& hostPath);
  // Whether the mapped mirror is of names_version `version`.
  bool mirrors(int64_t version) const { return mapped_ && version_ == version; }

  size_t packs() const { return packs_; }
  Pack pack(size_t index) const;
  // Where pack `index`'s list lies in the file.
  uint64_t listOffset(size_t index) const;
  // The file's header bytes, which name its version, size and hash.
  std::string_view header() const;
  // The index of the last pack whose first id is at most `id`, from `from`
  // on (ids asked in rising order); packs() when there is none.
  size_t packAtOrBefore(int64_t id, size_t from) const;

 private:
  bool check();

  std::unique_ptr<MappedFile> mapped_;
  std::optional<FileStamp> stamp_;
  int64_t version_ = 0;
  size_t packs_ = 0;
  const uint8_t* directory_ = nullptr;
  const char* discs_ = nullptr;
};

// The names of a mirror's packs, read in place, for ids asked in rising
// order or pack by pack. Each pack's list is checked as it is reached.
class NameMirrorCursor {
 public:
  explicit NameMirrorCursor(const NameMirrorReader& mirror) : mirror_(mirror) {}

  enum class Result {
    Found,    // the cursor is at the pack that holds the id
    Missing,  // no pack holds it
    Damaged,  // the pack's list does not hold together
  };
  Result moveTo(int64_t id);
  // Moves to pack `index` (< packs()); false when its list is damaged.
  bool openPack(size_t index);
  // The list of the pack at hand.
  const NameListReader& list() const { return names_; }

  int64_t firstId() const { return pack_.firstId; }
  int64_t endId() const { return pack_.firstId + pack_.rows; }
  std::string_view disc() const { return pack_.disc; }
  // Asks the processor to fetch the memory of `id`'s entry ahead of its
  // reading (a cursor of its own runs ahead of the one that reads): the
  // candidates of a broad pattern lie hundreds of bytes apart, beyond what
  // the processor foresees, and each read of a name waited for memory.
  void prefetch(int64_t id) const;
  // The name of `id` in the pack at hand, pointing into the mirror; false
  // when its entry is damaged.
  bool name(int64_t id, std::string_view& name, bool& isDirectory) const {
    return id >= firstId() && id < endId() &&
           names_.name(static_cast<uint32_t>(id - firstId()), name, isDirectory);
  }

 private:
  const NameMirrorReader& mirror_;
  size_t index_ = SIZE_MAX;  // the pack at hand; none at first
  NameMirrorReader::Pack pack_;
  NameListReader names_;
};

}  // namespace library
