/*
 * Encodes and decodes the sums file as a fixed 104-byte header, then 12 bytes per sum, then an
 * 8-byte hash of everything before it. The header holds the magic, layout version, hash version,
 * count, two file stamps and the making time, all little-endian. Decoding refuses the bytes before
 * reading any field when the magic, either version, the exact length or the trailing hash
 * disagree. A file cut short, or written under another hash version, therefore yields nothing
 * rather than wrong sums.
 */
#include "catalog/ListingSumsFile.h"

#include <cstring>

#include "core/ByteHash.h"
#include "core/ByteOrder.h"

namespace catalog {

namespace {

constexpr char kMagic[4] = {'Q', 'S', 'U', 'M'};
constexpr uint32_t kLayoutVersion = 1;
// The layout is a 4-byte magic, three 4-byte numbers, two 40-byte stamps at offsets 16 and 56, and
// the 8-byte making time at 96: 16 + 80 + 8 = 104.
constexpr size_t kHeaderSize = 104;
constexpr size_t kSumSize = 12;
constexpr size_t kCheckSize = 8;

// Writes five 8-byte fields, 40 bytes per stamp, which getStamp reads back at the same offsets;
// the signed times are stored as their unsigned bit pattern.
void putStamp(std::string& out, const FileStamp& stamp) {
  appendLe64(out, stamp.device);
  appendLe64(out, stamp.inode);
  appendLe64(out, stamp.size);
  appendLe64(out, static_cast<uint64_t>(stamp.modified));
  appendLe64(out, static_cast<uint64_t>(stamp.changed));
}

FileStamp getStamp(std::string_view bytes, size_t at) {
  FileStamp stamp;
  stamp.device = getLe64(bytes.data() + at);
  stamp.inode = getLe64(bytes.data() + at + 8);
  stamp.size = getLe64(bytes.data() + at + 16);
  stamp.modified = static_cast<int64_t>(getLe64(bytes.data() + at + 24));
  stamp.changed = static_cast<int64_t>(getLe64(bytes.data() + at + 32));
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
  appendLe32(out, static_cast<uint32_t>(kLayoutVersion));
  appendLe32(out, static_cast<uint32_t>(core::kByteHashVersion));
  appendLe32(out, static_cast<uint32_t>(contents.sums.size()));
  putStamp(out, contents.data);
  putStamp(out, contents.memo);
  appendLe64(out, static_cast<uint64_t>(contents.madeAt));
  // The sums, the bulk of the file, written in place.
  const size_t first = out.size();
  out.resize(first + contents.sums.size() * kSumSize);
  // Each sum is its length followed by the 64-bit hash as low then high 32-bit halves, which
  // decode reads back as one little-endian 64-bit value at offset 4.
  auto* at = reinterpret_cast<uint8_t*>(out.data() + first);
  for (const ListingSum& sum : contents.sums) {
    putLe32(at, sum.length);
    putLe32(at + 4, static_cast<uint32_t>(sum.hash));
    putLe32(at + 8, static_cast<uint32_t>(sum.hash >> 32));
    at += kSumSize;
  }
  // The check covers header and sums alike; decode recomputes it over all but the last 8 bytes.
  appendLe64(out, core::hashBytes(out));
  return out;
}

std::optional<ListingSumsContents> decodeListingSums(std::string_view bytes) {
  if (bytes.size() < kHeaderSize + kCheckSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      getLe32(bytes.data() + 4) != kLayoutVersion || getLe32(bytes.data() + 8) != core::kByteHashVersion)
    return std::nullopt;
  const uint64_t count = getLe32(bytes.data() + 12);
  // The length must match the count exactly: 3 sums need 104 + 36 + 8 = 148 bytes. The count is
  // widened to 64 bits, so the product cannot wrap.
  if (bytes.size() != kHeaderSize + count * kSumSize + kCheckSize) return std::nullopt;
  const size_t checked = bytes.size() - kCheckSize;
  if (getLe64(bytes.data() + checked) != core::hashBytes(bytes.substr(0, checked))) return std::nullopt;
  ListingSumsContents contents;
  contents.data = getStamp(bytes, 16);
  contents.memo = getStamp(bytes, 56);
  contents.madeAt = static_cast<int64_t>(getLe64(bytes.data() + 96));
  contents.sums.resize(count);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + i * kSumSize;
    contents.sums[i].length = static_cast<uint32_t>(getLe32(bytes.data() + at));
    contents.sums[i].hash = getLe64(bytes.data() + at + 4);
  }
  return contents;
}

}  // namespace catalog
