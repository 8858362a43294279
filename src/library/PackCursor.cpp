#include "library/PackCursor.h"

#include <algorithm>

namespace library {

namespace {

// Further than this many ids past the pack at hand, a seek is cheaper than
// stepping over the packs between, each of which brings its name list along
// (a few hundred rows a pack).
constexpr int64_t kStepSpan = 1024;
// Rows read one by one from a pack before the rest of it is read whole: a
// row costs a call into SQLite, the whole pack a copy of some 20 KB.
constexpr int kRowsReadAlone = 8;
// The first read of a pack, meant to take its head along.
constexpr uint64_t kFirstRead = 8192;
// Entries read one by one from a pack's name list before the rest of it is
// read whole: an entry costs two reads from SQLite (its offsets, then its
// bytes), the whole list a copy of some 16 KB.
constexpr int kEntriesReadAlone = 6;

constexpr const char* kPacksWithNames =
    "SELECT first_id, rows, disc, names FROM name_pack WHERE first_id >= ?1 ORDER BY first_id";
constexpr const char* kPacksAlone =
    "SELECT first_id, rows, disc FROM name_pack WHERE first_id >= ?1 ORDER BY first_id";

}  // namespace

PackCursor::PackCursor(Database& db, NameReading reading)
    : db_(db),
      reading_(reading),
      forward_(db.prepare(reading == NameReading::WholeLists ? kPacksWithNames : kPacksAlone)),
      holding_(db.prepare("SELECT max(first_id) FROM name_pack WHERE first_id <= ?1")) {}

PackCursor::Result PackCursor::arrive() {
  firstId_ = forward_.integer(0);
  rows_ = forward_.integer(1);
  endId_ = firstId_ + rows_;
  disc_ = forward_.text(2);
  packOpened_ = false;
  namesOpened_ = false;
  entriesRead_ = 0;
  entryId_ = -1;
  listRead_ = false;
  // Every pack holds a row at least.
  if (rows_ <= 0) return Result::Failed;
  if (reading_ == NameReading::Entries) return Result::Found;
  // The step brought the pack's name list along (a copy of it, as SQLite
  // gives every BLOB); it stays until the next step.
  listRead_ = nameReader_.open(forward_.blob(3), rows_);
  return listRead_ ? Result::Found : Result::Failed;
}

PackCursor::Result PackCursor::seek(int64_t id) {
  holding_.reset();
  holding_.bind(1, id);
  if (!holding_.step()) return Result::Failed;
  const int64_t from = holding_.isNull(0) ? id : holding_.integer(0);
  forward_.reset();
  forward_.bind(1, from);
  atRow_ = forward_.step();
  if (!atRow_) return forward_.lastResult() == SQLITE_DONE ? Result::Missing : Result::Failed;
  return arrive();
}

PackCursor::Result PackCursor::moveTo(int64_t id) {
  if (!atRow_ || id < firstId_ || id - endId_ >= kStepSpan) {
    const Result sought = seek(id);
    if (sought != Result::Found) return sought;
  }
  while (id >= endId_) {
    atRow_ = forward_.step();
    if (!atRow_) return forward_.lastResult() == SQLITE_DONE ? Result::Missing : Result::Failed;
    if (arrive() == Result::Failed) return Result::Failed;
  }
  return id < firstId_ ? Result::Missing : Result::Found;
}

PackCursor::Result PackCursor::first() {
  forward_.reset();
  forward_.bind(1, INT64_MIN);
  atRow_ = forward_.step();
  if (!atRow_) return forward_.lastResult() == SQLITE_DONE ? Result::Missing : Result::Failed;
  return arrive();
}

PackCursor::Result PackCursor::next() {
  if (!atRow_) return Result::Missing;
  atRow_ = forward_.step();
  if (!atRow_) return forward_.lastResult() == SQLITE_DONE ? Result::Missing : Result::Failed;
  return arrive();
}

bool PackCursor::name(int64_t id, std::string_view& name, bool& isDirectory) {
  if (!atRow_ || id < firstId_ || id >= endId_) return false;
  if (!listRead_) {
    if (id == entryId_) {
      name = entryName_;
      isDirectory = entryIsDirectory_;
      return true;
    }
    if (++entriesRead_ <= kEntriesReadAlone) return readEntry(id, name, isDirectory);
    if (!readWholeList()) return false;
  }
  return nameReader_.name(static_cast<uint32_t>(id - firstId_), name, isDirectory);
}

bool PackCursor::openNames() {
  if (namesOpened_) return true;
  if (!namesBlob_.open(db_.handle(), "name_pack", "names", firstId_) ||
      !namesBlob_.read(listPart_, 0, static_cast<int64_t>(NameEntryReader::kHeadBytes)) ||
      !entryReader_.openHead(listPart_, rows_, static_cast<uint64_t>(namesBlob_.size())))
    return false;
  namesOpened_ = true;
  return true;
}

bool PackCursor::readEntry(int64_t id, std::string_view& name, bool& isDirectory) {
  const auto index = static_cast<uint32_t>(id - firstId_);
  uint64_t begin = 0, end = 0;
  if (!openNames() ||
      !namesBlob_.read(listPart_, static_cast<int64_t>(NameEntryReader::offsetPairAt(index)),
                       static_cast<int64_t>(NameEntryReader::kOffsetPairBytes)) ||
      !entryReader_.entrySpan(index, listPart_, begin, end) ||
      !namesBlob_.read(entry_, static_cast<int64_t>(begin), static_cast<int64_t>(end - begin)) ||
      !NameListReader::decodeEntry(entry_, name, isDirectory))
    return false;
  entryId_ = id;
  entryName_ = name;
  entryIsDirectory_ = isDirectory;
  return true;
}

bool PackCursor::readWholeList() {
  if (!openNames() || !namesBlob_.read(list_, 0, namesBlob_.size()) || !nameReader_.open(list_, rows_))
    return false;
  listRead_ = true;
  return true;
}

bool PackCursor::openPack() {
  if (!blob_.open(db_.handle(), "name_pack", "pack", firstId_)) return false;
  rowsRead_ = 0;
  // The last pack had many of its rows asked for: so will this one, mostly
  // (a broad pattern matches in every pack), and it is read whole at once.
  if (lastPackWhole_) {
    if (!blob_.read(bytes_, 0, blob_.size()) || !reader_.open(bytes_, rows_)) return false;
    packOpened_ = true;
    whole_ = true;
    return true;
  }
  // The head first: the header tells how far the tables go, the tables how
  // far the paths. A first read of a few pages mostly holds it all.
  const auto size = static_cast<uint64_t>(blob_.size());
  if (!blob_.read(bytes_, 0, static_cast<int64_t>(std::min<uint64_t>(size, kFirstRead)))) return false;
  const uint64_t tablesEnd = NamePackReader::tablesEnd(bytes_);
  if (tablesEnd == 0 || tablesEnd > size) return false;
  if (tablesEnd > bytes_.size() && !blob_.read(bytes_, 0, static_cast<int64_t>(tablesEnd))) return false;
  if (!reader_.openHead(bytes_, rows_, size)) return false;
  const uint64_t headEnd = reader_.headEnd();
  if (headEnd > size) return false;
  if (headEnd > bytes_.size() &&
      (!blob_.read(bytes_, 0, static_cast<int64_t>(headEnd)) || !reader_.openHead(bytes_, rows_, size)))
    return false;
  packOpened_ = true;
  whole_ = false;
  return true;
}

bool PackCursor::row(int64_t id, PackRow& row) {
  std::string_view name;
  bool isDirectory = false;
  return this->name(id, name, isDirectory) && this->row(id, name, isDirectory, row);
}

bool PackCursor::row(int64_t id, std::string_view name, bool isDirectory, PackRow& row) {
  if (!atRow_ || id < firstId_ || id >= endId_) return false;
  if (!packOpened_ && !openPack()) return false;
  const auto index = static_cast<uint32_t>(id - firstId_);
  lastPackWhole_ = ++rowsRead_ > kRowsReadAlone;
  if (!whole_ && lastPackWhole_) {
    if (!blob_.read(bytes_, 0, blob_.size()) || !reader_.open(bytes_, rows_)) return false;
    whole_ = true;
  }
  uint64_t begin = 0, end = 0;
  const bool read =
      whole_ ? reader_.row(index, row)
             : reader_.rowSpan(index, begin, end) &&
                   blob_.read(record_, static_cast<int64_t>(begin), static_cast<int64_t>(end - begin)) &&
                   reader_.decodeRow(record_, row);
  // The pack and its name list are written together: a row that is a
  // directory in the one and a file in the other is damage.
  if (!read || row.isDirectory != isDirectory) return false;
  row.name = name;
  return true;
}

}  // namespace library
