#include "platform/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint64_t kLargestSize = uint64_t{1} << 32;  // more than any table, memo or index file may hold
}

long MemoryFile::read(uint64_t offset, void* buffer, size_t length) {
  if (offset >= bytes_.size()) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes_.size() - offset));
  if (n == 0) return 0;
  std::memcpy(buffer, bytes_.data() + offset, n);
  return static_cast<long>(n);
}

bool MemoryFile::write(uint64_t offset, const void* buffer, size_t length) {
  if (length == 0) return true;
  if (offset + length > kLargestSize) return false;
  if (offset + length > bytes_.size()) bytes_.resize(offset + length);
  std::memcpy(bytes_.data() + offset, buffer, length);
  return true;
}

bool MemoryFile::truncate(uint64_t length) {
  if (length > kLargestSize) return false;
  bytes_.resize(length);
  return true;
}
