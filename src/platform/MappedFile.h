#pragma once
// MappedFile: the bytes of a whole file mapped into memory for reading, so
// that a pass over a large file touches only the bytes it looks at and
// copies none. The view is the file as it was when mapped; the caller must
// not read past size(). A file that another process shortens while it is
// mapped would fault on access, so only files that this program alone
// writes (under the data directory's writer lock) are mapped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class MappedFile {
 public:
  enum class Reading {
    Once,       // one pass over all of it: mapped at once, read ahead
    Scattered,  // parts of it, again and again: each page mapped when first read
  };
  // Maps `hostPath` read-only. nullptr when the file cannot be opened or
  // mapped, or is empty (nothing to map).
  static std::unique_ptr<MappedFile> open(const std::string& hostPath, Reading reading = Reading::Once);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  MappedFile(const uint8_t* data, uint64_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  uint64_t size_;
};
