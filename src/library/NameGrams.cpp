#include "library/NameGrams.h"

#include <algorithm>

#include "library/Varint.h"

namespace library {

namespace {

constexpr size_t kCheckBytes = 4;
constexpr uint64_t kHashStart = 0xCBF29CE484222325ULL;

// The check folds in each id's distance from the run's first id.
uint64_t hashStep(uint64_t hash, int64_t offset) {
  return (hash ^ static_cast<uint64_t>(offset)) * 0x100000001B3ULL;
}

uint32_t checkOf(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

}  // namespace

PostingReader::PostingReader(int64_t firstId, int64_t lastId, std::string_view list)
    : firstId_(firstId), next_(firstId), lastId_(lastId), hash_(kHashStart) {
  if (list.size() < kCheckBytes) {
    damaged_ = true;
    return;
  }
  list_ = list.substr(0, list.size() - kCheckBytes);
  for (size_t i = 0; i < kCheckBytes; ++i)
    check_ |= uint32_t{static_cast<uint8_t>(list[list_.size() + i])} << (8 * i);
}

bool PostingReader::next(int64_t& id) {
  if (damaged_) return false;
  if (at_ >= list_.size()) {
    // The end: every id was read, and they must be the ones written.
    if (checkOf(hash_) != check_) damaged_ = true;
    return false;
  }
  uint64_t gap = 0;
  // Every id after the first is at least one past the one before, and none
  // lies beyond the run.
  const int64_t room = lastId_ - next_ + (first_ ? 0 : 1);
  if (!readVarint(list_, at_, gap) || (!first_ && gap == 0) || room < 0 ||
      gap > static_cast<uint64_t>(room)) {
    damaged_ = true;
    return false;
  }
  id = next_ + static_cast<int64_t>(gap) - (first_ ? 0 : 1);
  hash_ = hashStep(hash_, id - firstId_);
  next_ = id + 1;
  first_ = false;
  return true;
}

void PostingWriter::add(int64_t id) {
  if (!first_ && id == previous_) return;
  appendVarint(list_, static_cast<uint64_t>(id - previous_));
  hash_ = hashStep(hash_, id - firstId_);
  previous_ = id;
  first_ = false;
}

const std::string& PostingWriter::finish() {
  const uint32_t check = checkOf(hash_);
  for (size_t i = 0; i < kCheckBytes; ++i) list_.push_back(static_cast<char>((check >> (8 * i)) & 0xFF));
  return list_;
}

void PostingWriter::clear(int64_t firstId) {
  list_.clear();
  firstId_ = previous_ = firstId;
  hash_ = kHashStart;
  first_ = true;
}

namespace {

// PostingReader's reading in one loop, calling `onId` for each id: a search
// reads lists of some hundred thousand ids.
template <typename OnId>
bool readPostings(int64_t firstId, int64_t lastId, std::string_view list, OnId&& onId) {
  if (list.size() < kCheckBytes || lastId < firstId) return false;
  const auto* at = reinterpret_cast<const uint8_t*>(list.data());
  const uint8_t* const end = at + (list.size() - kCheckBytes);
  uint32_t stored = 0;
  for (size_t i = 0; i < kCheckBytes; ++i) stored |= uint32_t{end[i]} << (8 * i);
  uint64_t hash = kHashStart;
  const auto span = static_cast<uint64_t>(lastId - firstId);
  uint64_t offset = 0;  // of the id before from the first id, plus one after the first
  bool first = true;
  while (at < end) {
    uint64_t gap = *at++;
    if (gap & 0x80) {
      gap &= 0x7F;
      for (int shift = 7;; shift += 7) {
        if (at == end || shift > 63) return false;
        const uint8_t byte = *at++;
        gap |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) break;
      }
    }
    if (first) {
      if (gap > span) return false;
      offset = gap;
      first = false;
    } else {
      if (gap == 0 || gap > span - offset) return false;
      offset += gap;
    }
    hash = hashStep(hash, static_cast<int64_t>(offset));
    onId(firstId + static_cast<int64_t>(offset));
  }
  return checkOf(hash) == stored;
}

}  // namespace

bool decodePostings(int64_t firstId, int64_t lastId, std::string_view list, std::vector<int64_t>& ids) {
  // At most an id a byte; grown by doubling, as the lists of many runs are
  // appended one after the other.
  const size_t most = ids.size() + list.size();
  if (most > ids.capacity()) ids.reserve(std::max(most, 2 * ids.capacity()));
  return readPostings(firstId, lastId, list, [&](int64_t id) { ids.push_back(id); });
}

bool intersectPostings(int64_t firstId, int64_t lastId, std::string_view list, const int64_t* from,
                       const int64_t* to, std::vector<int64_t>& ids) {
  // Every id of the list is read (its check covers them all); those that
  // are also among the candidates are kept.
  return readPostings(firstId, lastId, list, [&](int64_t id) {
    while (from != to && *from < id) ++from;
    if (from != to && *from == id) ids.push_back(id);
  });
}

}  // namespace library
