/*
 * Packs rows of a listing (path, directory flag, optional size and mtime) into one byte string and
 * reads them back. NamePackWriter stores each distinct path once, found through an open-addressed
 * slot table. Its finish() lays out the magic, the counts, a path offset table, a row offset
 * table, the path bytes and the row records. NamePackReader checks the magic and the caller's row
 * count, then reaches each row through the tables. It checks every offset against the bytes it
 * holds, which may be only the pack's head.
 */
#include "library/NamePack.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "core/ByteOrder.h"
#include "library/Varint.h"

namespace library {

namespace {

// Header: magic, then row count and path count as little-endian 32-bit values; the offset tables
// start right after.
constexpr char kMagic[4] = {'Q', 'N', 'P', '2'};
constexpr size_t kMagicOffset = 0;
constexpr size_t kRowCountOffset = 4;
constexpr size_t kPathCountOffset = 8;
constexpr size_t kTablesOffset = 12;

// Slots of a new pack's path table: enough for the paths of most packs.
constexpr size_t kFirstPathSlots = 64;

// Only places a path in a slot; paths are still compared byte for byte, so a collision costs a
// probe, never a wrong match.
size_t hashOf(std::string_view path) { return std::hash<std::string_view>{}(path); }

// Bits of a record's first byte; the size and mtime varints are present only when their bit is
// set.
constexpr uint8_t kDirectoryFlag = 1;
constexpr uint8_t kSizeKnownFlag = 2;
constexpr uint8_t kMtimeKnownFlag = 4;

}  // namespace

// The slot table keeps its grown size from pack to pack; only its contents are zeroed.
void NamePackWriter::clear() {
  // Only the slots of the pack's paths were taken.
  if (!pathOffsets_.empty()) std::fill(pathSlots_.begin(), pathSlots_.end(), 0);
  pathOffsets_.clear();
  rowOffsets_.clear();
  paths_.clear();
  rowData_.clear();
  lastPathIndex_ = 0;
}

// A path runs to the next path's offset, or to the end of paths_ for the last one; index must be
// below the path count.
std::string_view NamePackWriter::pathAt(uint32_t index) const {
  const uint32_t begin = pathOffsets_[index];
  const size_t end = index + 1 < pathOffsets_.size() ? pathOffsets_[index + 1] : paths_.size();
  return std::string_view(paths_).substr(begin, end - begin);
}

// Doubling keeps the size a power of two (64, 128, ...) so that & mask picks a slot; every path is
// placed again because its slot depends on the mask.
void NamePackWriter::growPathSlots() {
  pathSlots_.assign(pathSlots_.size() * 2, 0);
  const size_t mask = pathSlots_.size() - 1;
  for (uint32_t index = 0; index < pathOffsets_.size(); ++index) {
    size_t slot = hashOf(pathAt(index)) & mask;
    while (pathSlots_[slot] != 0) slot = (slot + 1) & mask;
    pathSlots_[slot] = index + 1;
  }
}

// Linear probing over slots holding index + 1, so 0 is empty and ends the search. The table grows
// once over half full (the 33rd path in 64 slots makes 128), so every probe meets an empty slot.
uint32_t NamePackWriter::findOrAddPath(std::string_view path) {
  if (pathSlots_.empty()) pathSlots_.resize(kFirstPathSlots);
  const size_t mask = pathSlots_.size() - 1;
  size_t slot = hashOf(path) & mask;
  for (; pathSlots_[slot] != 0; slot = (slot + 1) & mask) {
    if (pathAt(pathSlots_[slot] - 1) == path) {
      lastPathIndex_ = pathSlots_[slot] - 1;
      return lastPathIndex_;
    }
  }
  lastPathIndex_ = static_cast<uint32_t>(pathOffsets_.size());
  pathOffsets_.push_back(static_cast<uint32_t>(paths_.size()));
  paths_.append(path);
  pathSlots_[slot] = lastPathIndex_ + 1;
  if (2 * pathOffsets_.size() > pathSlots_.size()) growPathSlots();
  return lastPathIndex_;
}

// When samePathAsBefore is set, the row's path is not compared with the previous one. A row's
// offset is pushed before its record, so row i runs to row i+1's offset.
void NamePackWriter::add(const PackRow& row) {
  // A directory's entries come together: most rows repeat the path before.
  const uint32_t path = !pathOffsets_.empty() && (row.samePathAsBefore || row.path == pathAt(lastPathIndex_))
                            ? lastPathIndex_
                            : findOrAddPath(row.path);
  rowOffsets_.push_back(static_cast<uint32_t>(rowData_.size()));
  const uint8_t flags = (row.isDirectory ? kDirectoryFlag : 0) | (row.sizeKnown ? kSizeKnownFlag : 0) |
                        (row.mtimeKnown ? kMtimeKnownFlag : 0);
  // The record written in room made for the longest: one check of the
  // room rather than one for each byte.
  char* end = rowData_.room(1 + 3 * kMostVarintBytes);
  *end++ = static_cast<char>(flags);
  end = putVarint(end, path);
  if (row.sizeKnown) end = putVarint(end, static_cast<uint64_t>(row.size));
  if (row.mtimeKnown) end = putVarint(end, zigzag(row.mtime));
  rowData_.commit(end);
}

// Each table has an entry per item plus an end entry, hence + 2: 2 paths of 10 bytes and 3 rows of
// 9 bytes give 12 + 28 + 19 = 59.
size_t NamePackWriter::bytes() const {
  return kTablesOffset + 4 * (pathOffsets_.size() + rowOffsets_.size() + 2) + paths_.size() + rowData_.size();
}

// finish() leaves the rows in place; the returned string is overwritten by the next finish().
const std::string& NamePackWriter::finish() {
  // Sized once and written through a pointer: a number appended byte by
  // byte would check the string's room four times.
  pack_.resize(bytes());
  auto* const pack = reinterpret_cast<uint8_t*>(pack_.data());
  std::memcpy(pack + kMagicOffset, kMagic, sizeof kMagic);
  putLe32(pack + kRowCountOffset, rows());
  putLe32(pack + kPathCountOffset, static_cast<uint32_t>(pathOffsets_.size()));
  uint8_t* entry = putLe32Table(pack + kTablesOffset, pathOffsets_.data(), pathOffsets_.size());
  const auto pathsEnd = static_cast<uint32_t>(paths_.size());
  // End entry of the path table, giving the last path's length; also the base added to every row
  // offset.
  putLe32(entry, pathsEnd);
  // The rows' offsets count from the paths' end: the rows lie after them.
  entry = putLe32Table(entry + 4, rowOffsets_.data(), rowOffsets_.size(), pathsEnd);
  putLe32(entry, pathsEnd + static_cast<uint32_t>(rowData_.size()));
  entry += 4;
  std::memcpy(entry, paths_.data(), paths_.size());
  std::memcpy(entry + paths_.size(), rowData_.data(), rowData_.size());
  return pack_;
}

// Returns where the path bytes begin, or 0 for a short header or another magic. The counts are
// widened to 64 bits so a large count cannot overflow: 2 paths and 3 rows give 12 + 12 + 16 = 40.
uint64_t NamePackReader::tablesEnd(std::string_view header) {
  if (header.size() < kTablesOffset || std::memcmp(header.data() + kMagicOffset, kMagic, sizeof kMagic) != 0)
    return 0;
  const uint64_t rows = getLe32(header.data() + kRowCountOffset);
  const uint64_t paths = getLe32(header.data() + kPathCountOffset);
  return kTablesOffset + 4 * (paths + 1) + 4 * (rows + 1);
}

// head may be only the pack's first bytes, with packSize its whole length. The tables must lie in
// head; rows past it are refused when read.
bool NamePackReader::openHead(std::string_view head, int64_t rows, uint64_t packSize) {
  data_ = {};
  dataStart_ = tablesEnd(head);
  if (dataStart_ == 0 || dataStart_ > head.size() || dataStart_ > packSize) return false;
  rows_ = getLe32(head.data() + kRowCountOffset);
  paths_ = getLe32(head.data() + kPathCountOffset);
  if (rows < 0 || rows_ != static_cast<uint64_t>(rows)) return false;
  pathOffsets_ = head.data() + kTablesOffset;
  rowOffsets_ = pathOffsets_ + 4 * (size_t{paths_} + 1);
  data_ = head.substr(dataStart_);
  dataSize_ = packSize - dataStart_;
  return true;
}

bool NamePackReader::open(std::string_view pack, int64_t rows) { return openHead(pack, rows, pack.size()); }

// The tables plus every path, read from the path table's end entry.
uint64_t NamePackReader::headEnd() const { return dataStart_ + offset(pathOffsets_, paths_); }

uint32_t NamePackReader::offset(const char* table, uint32_t index) const {
  return getLe32(table + 4 * size_t{index});
}

// A record is never empty, so from >= to marks a damaged table; the span is given as offsets in
// the whole pack.
bool NamePackReader::rowSpan(uint32_t index, uint64_t& begin, uint64_t& end) const {
  if (index >= rows_) return false;
  const uint32_t from = offset(rowOffsets_, index);
  const uint32_t to = offset(rowOffsets_, index + 1);
  if (from >= to || to > dataSize_) return false;
  begin = dataStart_ + from;
  end = dataStart_ + to;
  return true;
}

bool NamePackReader::row(uint32_t index, PackRow& row) const {
  uint64_t begin = 0, end = 0;
  // A span past the bytes held (only the head opened) refuses the row rather than reading out of
  // range.
  if (!rowSpan(index, begin, end) || end - dataStart_ > data_.size()) return false;
  return decodeRow(data_.substr(begin - dataStart_, end - begin), row);
}

// Leftover bytes, a path index at or past the path count, or a size above INT64_MAX refuse the
// row.
bool NamePackReader::decodeRow(std::string_view record, PackRow& row) const {
  if (record.empty()) return false;
  const auto flags = static_cast<uint8_t>(record[0]);
  size_t at = 1;
  uint64_t path = 0, size = 0, mtime = 0;
  if (!readVarint(record, at, path) || path >= paths_) return false;
  row.sizeKnown = flags & kSizeKnownFlag;
  row.mtimeKnown = flags & kMtimeKnownFlag;
  row.isDirectory = flags & kDirectoryFlag;
  if (row.sizeKnown && (!readVarint(record, at, size) || size > INT64_MAX)) return false;
  if (row.mtimeKnown && !readVarint(record, at, mtime)) return false;
  if (at != record.size()) return false;
  const uint32_t pathBegin = offset(pathOffsets_, static_cast<uint32_t>(path));
  const uint32_t pathEnd = offset(pathOffsets_, static_cast<uint32_t>(path) + 1);
  if (pathBegin > pathEnd || pathEnd > data_.size()) return false;
  row.path = data_.substr(pathBegin, pathEnd - pathBegin);
  row.name = {};
  row.size = static_cast<int64_t>(size);
  row.mtime = unzigzag(mtime);
  return true;
}

}  // namespace library
