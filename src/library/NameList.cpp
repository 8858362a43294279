#include "library/NameList.h"

#include <cstring>

#include "core/ByteOrder.h"

namespace library {

namespace {

constexpr char kMagic[4] = {'Q', 'N', 'L', '1'};
constexpr size_t kRowCountOffset = 4;
constexpr size_t kTableOffset = 8;

constexpr uint8_t kFile = 0;
constexpr uint8_t kDirectory = 1;

}  // namespace

void NameListWriter::clear() {
  offsets_.clear();
  data_.clear();
}

void NameListWriter::add(std::string_view name, bool isDirectory) {
  offsets_.push_back(static_cast<uint32_t>(data_.size()));
  data_.push_back(static_cast<char>(isDirectory ? kDirectory : kFile));
  data_.append(name);
}

const std::string& NameListWriter::finish() {
  // Sized once and written through a pointer: a number appended byte by
  // byte would check the string's room four times.
  list_.resize(bytes());
  auto* const list = reinterpret_cast<uint8_t*>(list_.data());
  std::memcpy(list, kMagic, sizeof kMagic);
  putLe32(list + kRowCountOffset, rows());
  uint8_t* entry = list + kTableOffset;
  for (const uint32_t offset : offsets_) {
    putLe32(entry, offset);
    entry += 4;
  }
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
  const uint64_t dataStart = kTableOffset + 4 * (uint64_t{stored} + 1);
  if (dataStart > list.size()) return false;
  rows_ = stored;
  offsets_ = list.data() + kTableOffset;
  data_ = list.substr(dataStart);
  return true;
}

bool NameListReader::name(uint32_t index, std::string_view& name, bool& isDirectory) const {
  if (index >= rows_) return false;
  const uint32_t from = getLe32(offsets_ + 4 * size_t{index});
  const uint32_t to = getLe32(offsets_ + 4 * (size_t{index} + 1));
  // Every entry holds at least its kind.
  if (from >= to || to > data_.size()) return false;
  const auto kind = static_cast<uint8_t>(data_[from]);
  if (kind != kFile && kind != kDirectory) return false;
  isDirectory = kind == kDirectory;
  name = data_.substr(from + 1, to - from - 1);
  return true;
}

}  // namespace library
