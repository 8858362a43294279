#include "library/HostText.h"

#include <cstdint>
#include <cstring>

#include "platform/Cp437.h"

namespace library {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of the valid UTF-8 character at the front of `bytes`, or 0.
size_t validCharacterLength(std::string_view bytes) {
  const Utf8Char decoded = decodeUtf8(bytes);
  if (decoded.length == 0) return 0;
  // An invalid sequence decodes as U+FFFD in one byte; the replacement
  // character itself takes three.
  if (decoded.codePoint == kReplacement && decoded.length == 1) return 0;
  return static_cast<size_t>(decoded.length);
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  // Most names are ASCII: eight bytes at a time until the first that is not.
  size_t ascii = 0;
  for (uint64_t word = 0; ascii + sizeof word <= bytes.size(); ascii += sizeof word) {
    std::memcpy(&word, bytes.data() + ascii, sizeof word);
    if (word & 0x8080808080808080ULL) break;
  }
  bytes.remove_prefix(ascii);
  while (!bytes.empty()) {
    if (static_cast<uint8_t>(bytes[0]) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const size_t length = validCharacterLength(bytes);
    if (length == 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

std::string displayForm(std::string_view bytes) {
  std::string shown;
  shown.reserve(bytes.size());
  while (!bytes.empty()) {
    const size_t length = validCharacterLength(bytes);
    if (length == 0) {
      appendUtf8(shown, kReplacement);
      bytes.remove_prefix(1);
    } else {
      shown.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return shown;
}

}  // namespace library
