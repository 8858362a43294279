#pragma once
// MemoryFile: a File held in memory, so that file-format code can be
// exercised (tests, fuzzing) without touching a disc. Grows on writes past
// its end; no system call.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/File.h"

class MemoryFile : public File {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  long read(uint64_t offset, void* buffer, size_t length) override;
  bool write(uint64_t offset, const void* buffer, size_t length) override;
  int64_t size() override { return static_cast<int64_t>(bytes_.size()); }
  bool truncate(uint64_t length) override;
  bool sync() override { return true; }

  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
