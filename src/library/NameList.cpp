/*
 * Writes and reads the name list whose layout NameList.h gives. NameListWriter keeps one offset
 * per row into its data buffer, and finish lays out the magic, the row count, the table and the
 * entries. NameListReader checks the header and that the table fits, then bounds each entry by two
 * adjacent offsets. NameEntryReader makes the same checks piece by piece, from the header, one
 * row's offset pair and the list's size.
 */
#include "library/NameList.h"

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"

namespace library {

namespace {

constexpr char kMagic[4] = {'Q', 'N', 'L', '1'};
constexpr size_t kRowCountOffset = 4;
constexpr size_t kTableOffset = 8;
// openHead needs only the magic and the row count, so the head is exactly the bytes before the
// table.
static_assert(NameEntryReader::kHeadBytes == kTableOffset, "the head is the magic and the row count");

constexpr uint8_t kFile = 0;
constexpr uint8_t kDirectory = 1;

}  // namespace

void NameListWriter::clear() {
  offsets_.clear();
  data_.clear();
}

void NameListWriter::add(std::string_view name, bool isDirectory) {
  // The offset is taken before the entry is written, so it is the entry's start. Its end is the
  // next row's offset, or the closing offset that finish writes.
  offsets_.push_back(static_cast<uint32_t>(data_.size()));
  char* const entry = data_.room(1 + name.size());
  entry[0] = static_cast<char>(isDirectory ? kDirectory : kFile);
  std::copy(name.begin(), name.end(), entry + 1);
  data_.commit(entry + 1 + name.size());
}

const std::string& NameListWriter::finish() {
  // Sized once and written through a pointer: a number appended byte by
  // byte would check the string's room four times.
  list_.resize(bytes());
  auto* const list = reinterpret_cast<uint8_t*>(list_.data());
  std::memcpy(list, kMagic, sizeof kMagic);
  putLe32(list + kRowCountOffset, rows());
  uint8_t* const entry = putLe32Table(list + kTableOffset, offsets_.data(), offsets_.size());
  // The closing offset is the data size, which bounds the last row's entry.
  putLe32(entry, static_cast<uint32_t>(data_.size()));
  std::memcpy(entry + 4, data_.data(), data_.size());
  return list_;
}

bool NameListReader::open(std::string_view list, int64_t rows) {
  data_ = {};
  rows_ = 0;
  if (list.size() < kTableOffset || std::memcmp(list.data(), kMagic, sizeof kMagic) != 0) return false;
  const uint32_t stored = getLe32(list.data() + kRowCountOffset);
  if (rows < 0 || stored != static_cast<uint64_t>(rows)) return false;
  // The table holds N + 1 offsets. The size is computed in 64 bits, so a count near 2^32 cannot
  // wrap: for N = 2 the data starts at 8 + 12 = 20.
  const uint64_t dataStart = kTableOffset + 4 * (uint64_t{stored} + 1);
  if (dataStart > list.size()) return false;
  rows_ = stored;
  offsets_ = list.data() + kTableOffset;
  data_ = list.substr(dataStart);
  return true;
}

bool NameListReader::name(uint32_t index, std::string_view& name, bool& isDirectory) const {
  if (index >= rows_) return false;
  // Both offsets lie inside the table, because open checked that it fits.
  const uint32_t from = getLe32(offsets_ + 4 * size_t{index});
  const uint32_t to = getLe32(offsets_ + 4 * (size_t{index} + 1));
  // Every entry holds at least its kind.
  if (from >= to || to > data_.size()) return false;
  return decodeEntry(data_.substr(from, to - from), name, isDirectory);
}

bool NameListReader::decodeEntry(std::string_view entry, std::string_view& name, bool& isDirectory) {
  if (entry.empty()) return false;
  const auto kind = static_cast<uint8_t>(entry[0]);
  if (kind != kFile && kind != kDirectory) return false;
  isDirectory = kind == kDirectory;
  name = entry.substr(1);
  return true;
}

bool NameEntryReader::openHead(std::string_view head, int64_t rows, uint64_t listBytes) {
  rows_ = 0;
  if (head.size() < kHeadBytes || std::memcmp(head.data(), kMagic, sizeof kMagic) != 0) return false;
  const uint32_t stored = getLe32(head.data() + kRowCountOffset);
  if (rows < 0 || stored != static_cast<uint64_t>(rows)) return false;
  const uint64_t dataStart = kTableOffset + 4 * (uint64_t{stored} + 1);
  // The same check as open makes, but against the list's size alone, since only its head is at
  // hand.
  if (dataStart > listBytes) return false;
  rows_ = stored;
  dataStart_ = dataStart;
  dataBytes_ = listBytes - dataStart;
  return true;
}

// Row index's offset and the next row's offset are the 8 bytes starting here.
uint64_t NameEntryReader::offsetPairAt(uint32_t index) { return kTableOffset + 4 * uint64_t{index}; }

bool NameEntryReader::entrySpan(uint32_t index, std::string_view offsetPair, uint64_t& begin,
                                uint64_t& end) const {
  if (index >= rows_ || offsetPair.size() < kOffsetPairBytes) return false;
  const uint32_t from = getLe32(offsetPair.data());
  const uint32_t to = getLe32(offsetPair.data() + 4);
  if (from >= to || to > dataBytes_) return false;
  begin = dataStart_ + from;
  end = dataStart_ + to;
  return true;
}

}  // namespace library
