#pragma once
// MemoryFile: a File held in memory, so that file-format code can be
// exercised (tests, fuzzing) without touching a disc. Grows on writes past
// its end; no system call. Its bytes may be shared with other MemoryFiles
// (every opening of one name in a MemoryFileStore), as descriptors of one
// file share its contents.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

class MemoryFile : public File {
 public:
  MemoryFile() : MemoryFile(std::vector<uint8_t>()) {}
  explicit MemoryFile(std::vector<uint8_t> bytes);
  // A file over `bytes`, which others may hold too. A `readOnly` file
  // refuses writes (EBADF) and truncation (EINVAL), as a file opened
  // read-only does.
  MemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, bool readOnly);

  long read(uint64_t offset, void* buffer, size_t length) override;
  bool write(uint64_t offset, const void* buffer, size_t length) override;
  int64_t size() override { return static_cast<int64_t>(bytes_->size()); }
  bool truncate(uint64_t length) override;
  bool sync() override { return true; }
  int lastError() const override { return lastError_; }

  const std::vector<uint8_t>& bytes() const { return *bytes_; }

 private:
  bool refused(int errorNumber);

  std::shared_ptr<std::vector<uint8_t>> bytes_;
  bool readOnly_ = false;
  int lastError_ = 0;
};
