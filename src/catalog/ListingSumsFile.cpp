#include "catalog/ListingSumsFile.h"

#include <cstring>

#include "core/ByteHash.h"
#include "core/ByteOrder.h"

namespace catalog {

namespace {

constexpr char kMagic[4] = {'Q', 'S', 'U', 'M'};
constexpr uint32_t kLayoutVersion = 1;
constexpr size_t kHeaderSize = 104;
constexpr size_t kSumSize = 12;
constexpr size_t kCheckSize = 8;

void putLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

uint64_t getLe(std::string_view bytes, size_t at, int width) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  return width == 4 ? getLe32(p) : getLe32(p) | uint64_t(getLe32(p + 4)) << 32;
}

void putStamp(std::string& out, const FileStamp& stamp) {
  putLe(out, stamp.device, 8);
  putLe(out, stamp.inode, 8);
  putLe(out, stamp.size, 8);
  putLe(out, static_cast<uint64_t>(stamp.modified), 8);
  putLe(out, static_cast<uint64_t>(stamp.changed), 8);
}

FileStamp getStamp(std::string_view bytes, size_t at) {
  FileStamp stamp;
  stamp.device = getLe(bytes, at, 8);
  stamp.inode = getLe(bytes, at + 8, 8);
  stamp.size = getLe(bytes, at + 16, 8);
  stamp.modified = static_cast<int64_t>(getLe(bytes, at + 24, 8));
  stamp.changed = static_cast<int64_t>(getLe(bytes, at + 32, 8));
  return stamp;
}

}  // namespace

ListingSum listingSum(std::string_view listing) {
  return {static_cast<uint32_t>(listing.size()), core::hashBytes(listing)};
}

std::string encodeListingSums(const ListingSumsContents& contents) {
  std::string out;
  out.reserve(kHeaderSize + contents.sums.size() * kSumSize + kCheckSize);
  out.append(kMagic, sizeof kMagic);
  putLe(out, kLayoutVersion, 4);
  putLe(out, core::kByteHashVersion, 4);
  putLe(out, contents.sums.size(), 4);
  putStamp(out, contents.data);
  putStamp(out, contents.memo);
  putLe(out, static_cast<uint64_t>(contents.madeAt), 8);
  // The sums, the bulk of the file, written in place.
  const size_t first = out.size();
  out.resize(first + contents.sums.size() * kSumSize);
  auto* at = reinterpret_cast<uint8_t*>(out.data() + first);
  for (const ListingSum& sum : contents.sums) {
    putLe32(at, sum.length);
    putLe32(at + 4, static_cast<uint32_t>(sum.hash));
    putLe32(at + 8, static_cast<uint32_t>(sum.hash >> 32));
    at += kSumSize;
  }
  putLe(out, core::hashBytes(out), 8);
  return out;
}

std::optional<ListingSumsContents> decodeListingSums(std::string_view bytes) {
  if (bytes.size() < kHeaderSize + kCheckSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      getLe(bytes, 4, 4) != kLayoutVersion || getLe(bytes, 8, 4) != core::kByteHashVersion)
    return std::nullopt;
  const uint64_t count = getLe(bytes, 12, 4);
  if (bytes.size() != kHeaderSize + count * kSumSize + kCheckSize) return std::nullopt;
  const size_t checked = bytes.size() - kCheckSize;
  if (getLe(bytes, checked, 8) != core::hashBytes(bytes.substr(0, checked))) return std::nullopt;
  ListingSumsContents contents;
  contents.data = getStamp(bytes, 16);
  contents.memo = getStamp(bytes, 56);
  contents.madeAt = static_cast<int64_t>(getLe(bytes, 96, 8));
  contents.sums.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + i * kSumSize;
    contents.sums[i].length = static_cast<uint32_t>(getLe(bytes, at, 4));
    contents.sums[i].hash = getLe(bytes, at + 4, 8);
  }
  return contents;
}

}  // namespace catalog
