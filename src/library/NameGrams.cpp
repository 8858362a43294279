#include "library/NameGrams.h"

#include "library/Varint.h"

namespace library {

bool PostingReader::next(int64_t& id) {
  if (at_ >= list_.size() || damaged_) return false;
  uint64_t gap = 0;
  // Every id after the first is at least one past the one before, and none
  // lies beyond the run.
  const int64_t room = lastId_ - next_ + (first_ ? 0 : 1);
  if (!readVarint(list_, at_, gap) || (!first_ && gap == 0) || room < 0 || gap > static_cast<uint64_t>(room)) {
    damaged_ = true;
    return false;
  }
  id = next_ + static_cast<int64_t>(gap) - (first_ ? 0 : 1);
  next_ = id + 1;
  first_ = false;
  return true;
}

void PostingWriter::add(int64_t id) {
  if (!first_ && id == previous_) return;
  appendVarint(list_, static_cast<uint64_t>(id - previous_));
  previous_ = id;
  first_ = false;
}

void PostingWriter::clear(int64_t firstId) {
  list_.clear();
  previous_ = firstId;
  first_ = true;
}

bool decodePostings(int64_t firstId, int64_t lastId, std::string_view list, std::vector<int64_t>& ids) {
  PostingReader reader(firstId, lastId, list);
  int64_t id = 0;
  while (reader.next(id)) ids.push_back(id);
  return !reader.damaged();
}

}  // namespace library
