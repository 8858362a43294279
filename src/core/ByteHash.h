#pragma once
// A 64-bit hash of a run of bytes, for telling texts apart quickly where an
// equal hash is always confirmed on the texts themselves (the listing sums
// of the disc identification). Not cryptographic: texts made to collide on
// purpose only cost the confirmation. The same bytes give the same hash on
// every machine and in every version that keeps kByteHashVersion, so a hash
// may be kept in a file.

#include <cstdint>
#include <string_view>

namespace core {

// Raised whenever hashBytes would give other values, so that files holding
// hashes of the old kind are known as such.
constexpr uint32_t kByteHashVersion = 1;

uint64_t hashBytes(std::string_view bytes);

}  // namespace core
