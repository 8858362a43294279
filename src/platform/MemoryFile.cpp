/*
 * Keeps a file's bytes in a shared vector: reads copy out of it, writes and truncation resize it,
 * and each refusal records its error number in lastError_ through refused and returns false.
 */
#include "platform/MemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
// A write or truncation reaching past this size fails with EFBIG and leaves the bytes unchanged.
constexpr uint64_t kLargestSize = uint64_t{1} << 32;  // more than any table, memo or index file may hold
}

MemoryFile::MemoryFile(std::vector<uint8_t> bytes)
    : bytes_(std::make_shared<std::vector<uint8_t>>(std::move(bytes))) {}

MemoryFile::MemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, bool readOnly)
    : bytes_(std::move(bytes)), readOnly_(readOnly) {}

bool MemoryFile::refused(int errorNumber) {
  lastError_ = errorNumber;
  return false;
}

long MemoryFile::read(uint64_t offset, void* buffer, size_t length) {
  // Reading at or past the end gives 0, as at end of file; with 10 bytes, offset 8 and length 5,
  // two bytes are copied and 2 is returned.
  if (offset >= bytes_->size()) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(length, bytes_->size() - offset));
  if (n == 0) return 0;
  std::memcpy(buffer, bytes_->data() + offset, n);
  return static_cast<long>(n);
}

bool MemoryFile::write(uint64_t offset, const void* buffer, size_t length) {
  if (readOnly_) return refused(EBADF);
  // An empty write succeeds without growing the file, even at an offset past its end.
  if (length == 0) return true;
  if (offset + length > kLargestSize) return refused(EFBIG);
  // Resizing zero-fills any gap between the old end and `offset`, so that gap reads back as zeros.
  if (offset + length > bytes_->size()) bytes_->resize(offset + length);
  std::memcpy(bytes_->data() + offset, buffer, length);
  return true;
}

bool MemoryFile::truncate(uint64_t length) {
  if (readOnly_) return refused(EINVAL);  // what ftruncate says of a descriptor not open for writing
  if (length > kLargestSize) return refused(EFBIG);
  bytes_->resize(length);
  return true;
}
