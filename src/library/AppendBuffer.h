#pragma once
// AppendBuffer: bytes added at its end through a pointer into room made
// beforehand: one check of the room for a whole record, where a
// std::string's push_back and append check it (and end the string with a
// zero) for every piece. The room is not set to zero first, and the memory
// is kept when the buffer is emptied.

#include <algorithm>
#include <cstddef>

#include "library/UnfilledVector.h"

namespace library {

class AppendBuffer {
 public:
  // Where `bytes` more may be written at the end; they are added by
  // commit() with the end of what was written.
  char* room(size_t bytes) {
    if (bytes_.size() - used_ < bytes) bytes_.resize(std::max(2 * bytes_.size(), used_ + bytes));
    return bytes_.data() + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }

  const char* data() const { return bytes_.data(); }
  size_t size() const { return used_; }
  void clear() { used_ = 0; }

 private:
  UnfilledVector<char> bytes_;
  size_t used_ = 0;
};

}  // namespace library
