#pragma once
// UnfilledVector: a std::vector of plain numbers whose resize() leaves the
// new elements as they are instead of setting them to zero. For buffers
// that are written whole straight after they are sized (a span's trigram
// numbers, its sorted offsets): the zeros would only cost a pass over
// memory that is about to be overwritten.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace library {

template <typename T>
class UnfilledAllocator : public std::allocator<T> {
  static_assert(std::is_trivial_v<T>, "only plain numbers may be left unset");

 public:
  template <typename U>
  struct rebind {
    using other = UnfilledAllocator<U>;
  };

  UnfilledAllocator() = default;
  template <typename U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}

  // A value given (push_back, assign) is stored as usual; only the
  // elements made without one are left unset.
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
};

template <typename T>
using UnfilledVector = std::vector<T, UnfilledAllocator<T>>;

}  // namespace library
