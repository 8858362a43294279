#include "library/PackCursor.h"

#include <algorithm>

namespace library {

namespace {

// Further than this many ids past the pack at hand, a seek is cheaper than
// stepping over the packs between (some tens of them).
constexpr int64_t kStepSpan = 32768;
// Rows read one by one from a pack before the rest of it is read whole: a
// row costs a call into SQLite, the whole pack a copy of some 30 KB.
constexpr int kRowsReadAlone = 8;
// The first read of a pack, meant to take its head along.
constexpr uint64_t kFirstRead = 8192;

}  // namespace

PackCursor::PackCursor(Database& db)
    : db_(db),
      forward_(
          db.prepare("SELECT first_id, rows, disc FROM name_pack WHERE first_id >= ?1 ORDER BY first_id")),
      holding_(db.prepare("SELECT max(first_id) FROM name_pack WHERE first_id <= ?1")) {}

void PackCursor::takeRow() {
  // The pack itself is read only when one of its rows is asked for.
  firstId_ = forward_.integer(0);
  endId_ = firstId_ + forward_.integer(1);
  opened_ = false;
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
  takeRow();
  return Result::Found;
}

PackCursor::Result PackCursor::moveTo(int64_t id) {
  if (!atRow_ || id < firstId_ || id - endId_ >= kStepSpan) {
    const Result sought = seek(id);
    if (sought != Result::Found) return sought;
  }
  while (id >= endId_) {
    atRow_ = forward_.step();
    if (!atRow_) return forward_.lastResult() == SQLITE_DONE ? Result::Missing : Result::Failed;
    takeRow();
  }
  if (id < firstId_) return Result::Missing;
  if (!opened_ && !openPack()) return Result::Failed;
  return Result::Found;
}

bool PackCursor::openPack() {
  // The head first: the header tells how far the tables go, the tables how
  // far the paths. A first read of a few pages mostly holds it all.
  const int64_t rows = forward_.integer(1);
  if (!blob_.open(db_.handle(), "name_pack", "pack", firstId_)) return false;
  const auto size = static_cast<uint64_t>(blob_.size());
  if (!blob_.read(bytes_, 0, static_cast<int64_t>(std::min<uint64_t>(size, kFirstRead)))) return false;
  const uint64_t tablesEnd = NamePackReader::tablesEnd(bytes_);
  if (tablesEnd == 0 || tablesEnd > size) return false;
  if (tablesEnd > bytes_.size() && !blob_.read(bytes_, 0, static_cast<int64_t>(tablesEnd))) return false;
  if (!reader_.openHead(bytes_, rows, size)) return false;
  const uint64_t headEnd = reader_.headEnd();
  if (headEnd > size) return false;
  if (headEnd > bytes_.size() &&
      (!blob_.read(bytes_, 0, static_cast<int64_t>(headEnd)) || !reader_.openHead(bytes_, rows, size)))
    return false;
  disc_ = forward_.text(2);
  opened_ = true;
  whole_ = false;
  rowsRead_ = 0;
  return true;
}

bool PackCursor::row(int64_t id, PackRow& row) {
  const auto index = static_cast<uint32_t>(id - firstId_);
  if (!whole_ && ++rowsRead_ > kRowsReadAlone) {
    if (!blob_.read(bytes_, 0, blob_.size()) || !reader_.open(bytes_, forward_.integer(1))) return false;
    whole_ = true;
  }
  if (whole_) return reader_.row(index, row);
  uint64_t begin = 0, end = 0;
  return reader_.rowSpan(index, begin, end) &&
         blob_.read(record_, static_cast<int64_t>(begin), static_cast<int64_t>(end - begin)) &&
         reader_.decodeRow(record_, row);
}

}  // namespace library
