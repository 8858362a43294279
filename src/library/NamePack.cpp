#include "library/NamePack.h"

#include <cstring>

#include "library/Varint.h"

namespace library {

namespace {

constexpr char kMagic[4] = {'Q', 'N', 'P', '1'};
constexpr size_t kMagicOffset = 0;
constexpr size_t kRowCountOffset = 4;
constexpr size_t kPathCountOffset = 8;
constexpr size_t kTablesOffset = 12;

constexpr uint8_t kDirectoryFlag = 1;
constexpr uint8_t kSizeKnownFlag = 2;
constexpr uint8_t kMtimeKnownFlag = 4;

void appendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t readU32(const char* at) {
  uint8_t bytes[4];
  std::memcpy(bytes, at, 4);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

}  // namespace

void NamePackWriter::clear() {
  pathIndex_.clear();
  pathOffsets_.clear();
  rowOffsets_.clear();
  paths_.clear();
  rowData_.clear();
  lastPath_.clear();
  lastPathIndex_ = 0;
}

uint32_t NamePackWriter::pathIndex(std::string_view path) {
  // A directory's entries come together: most rows repeat the path before.
  if (!pathOffsets_.empty() && path == lastPath_) return lastPathIndex_;
  lastPath_.assign(path);
  const auto [at, added] = pathIndex_.emplace(lastPath_, static_cast<uint32_t>(pathOffsets_.size()));
  if (added) {
    pathOffsets_.push_back(static_cast<uint32_t>(paths_.size()));
    paths_.append(path);
  }
  lastPathIndex_ = at->second;
  return lastPathIndex_;
}

void NamePackWriter::add(const PackRow& row) {
  const uint32_t path = pathIndex(row.path);
  rowOffsets_.push_back(static_cast<uint32_t>(rowData_.size()));
  const uint8_t flags = (row.isDirectory ? kDirectoryFlag : 0) | (row.sizeKnown ? kSizeKnownFlag : 0) |
                        (row.mtimeKnown ? kMtimeKnownFlag : 0);
  rowData_.push_back(static_cast<char>(flags));
  appendVarint(rowData_, path);
  if (row.sizeKnown) appendVarint(rowData_, static_cast<uint64_t>(row.size));
  if (row.mtimeKnown) appendVarint(rowData_, zigzag(row.mtime));
  rowData_.append(row.name);
}

size_t NamePackWriter::bytes() const {
  return kTablesOffset + 4 * (pathOffsets_.size() + rowOffsets_.size() + 2) + paths_.size() + rowData_.size();
}

const std::string& NamePackWriter::finish() {
  pack_.clear();
  pack_.reserve(bytes());
  pack_.append(kMagic, sizeof kMagic);
  appendU32(pack_, rows());
  appendU32(pack_, static_cast<uint32_t>(pathOffsets_.size()));
  for (const uint32_t offset : pathOffsets_) appendU32(pack_, offset);
  const auto pathsEnd = static_cast<uint32_t>(paths_.size());
  appendU32(pack_, pathsEnd);
  for (const uint32_t offset : rowOffsets_) appendU32(pack_, pathsEnd + offset);
  appendU32(pack_, pathsEnd + static_cast<uint32_t>(rowData_.size()));
  pack_.append(paths_);
  pack_.append(rowData_);
  return pack_;
}

bool NamePackReader::open(std::string_view pack, int64_t rows) {
  data_ = {};
  if (pack.size() < kTablesOffset || std::memcmp(pack.data() + kMagicOffset, kMagic, sizeof kMagic) != 0)
    return false;
  rows_ = readU32(pack.data() + kRowCountOffset);
  paths_ = readU32(pack.data() + kPathCountOffset);
  if (rows < 0 || rows_ != static_cast<uint64_t>(rows)) return false;
  const uint64_t tables = 4 * (uint64_t{paths_} + 1) + 4 * (uint64_t{rows_} + 1);
  if (tables > pack.size() - kTablesOffset) return false;
  pathOffsets_ = pack.data() + kTablesOffset;
  rowOffsets_ = pathOffsets_ + 4 * (size_t{paths_} + 1);
  data_ = pack.substr(kTablesOffset + tables);
  return true;
}

uint32_t NamePackReader::offset(const char* table, uint32_t index) const {
  return readU32(table + 4 * size_t{index});
}

bool NamePackReader::row(uint32_t index, PackRow& row) const {
  if (index >= rows_) return false;
  const uint32_t begin = offset(rowOffsets_, index);
  const uint32_t end = offset(rowOffsets_, index + 1);
  if (begin >= end || end > data_.size()) return false;
  const std::string_view record = data_.substr(begin, end - begin);
  const auto flags = static_cast<uint8_t>(record[0]);
  size_t at = 1;
  uint64_t path = 0, size = 0, mtime = 0;
  if (!readVarint(record, at, path) || path >= paths_) return false;
  row.sizeKnown = flags & kSizeKnownFlag;
  row.mtimeKnown = flags & kMtimeKnownFlag;
  row.isDirectory = flags & kDirectoryFlag;
  if (row.sizeKnown && (!readVarint(record, at, size) || size > INT64_MAX)) return false;
  if (row.mtimeKnown && !readVarint(record, at, mtime)) return false;
  const uint32_t pathBegin = offset(pathOffsets_, static_cast<uint32_t>(path));
  const uint32_t pathEnd = offset(pathOffsets_, static_cast<uint32_t>(path) + 1);
  if (pathBegin > pathEnd || pathEnd > data_.size()) return false;
  row.path = data_.substr(pathBegin, pathEnd - pathBegin);
  row.name = record.substr(at);
  row.size = static_cast<int64_t>(size);
  row.mtime = unzigzag(mtime);
  return true;
}

}  // namespace library
