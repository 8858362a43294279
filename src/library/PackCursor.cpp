#include "library/PackCursor.h"

namespace library {

namespace {

// Further than this many ids past the pack at hand, a seek is cheaper than
// stepping over the packs between (some tens of them).
constexpr int64_t kStepSpan = 32768;

}  // namespace

PackCursor::PackCursor(Database& db)
    : db_(db),
      forward_(db.prepare("SELECT first_id, rows, disc FROM name_pack WHERE first_id >= ?1 ORDER BY first_id")),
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
  if (!opened_) {
    if (!blob_.open(db_.handle(), "name_pack", "pack", firstId_) || !blob_.readAll(bytes_) ||
        !reader_.open(bytes_, forward_.integer(1)))
      return Result::Failed;
    disc_ = forward_.text(2);
    opened_ = true;
  }
  return Result::Found;
}

}  // namespace library
