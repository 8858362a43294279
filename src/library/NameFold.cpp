#include "library/NameFold.h"

#include "platform/Cp437.h"

namespace library {

char32_t foldCodePoint(char32_t u) {
  if (u >= 'A' && u <= 'Z') return u + 0x20;
  if (u < 0xC0) return u;
  if (u <= 0xDE) return u == 0xD7 ? u : u + 0x20;  // 0xD7 is the multiplication sign
  if (u < 0x100) return u;
  // Latin Extended-A pairs each capital with the small letter after it; the
  // pairs change parity after the dotted and dotless i and after kra.
  if (u <= 0x137) return u == 0x130 || u == 0x131 ? u : (u | 1);
  if (u >= 0x139 && u <= 0x148) return (u & 1) ? u + 1 : u;
  if (u >= 0x14A && u <= 0x177) return u | 1;
  if (u == 0x178) return 0xFF;
  if (u >= 0x179 && u <= 0x17E) return (u & 1) ? u + 1 : u;
  if (u >= 0x391 && u <= 0x3A9 && u != 0x3A2) return u + 0x20;  // Greek
  if (u == 0x3C2) return 0x3C3;                                 // final sigma
  if (u >= 0x410 && u <= 0x42F) return u + 0x20;                // Cyrillic
  if (u >= 0x400 && u <= 0x40F) return u + 0x50;
  return u;
}

void foldText(std::string_view utf8, std::string& out) {
  // Most names are ASCII: folded in place up to their first other byte.
  out.resize(utf8.size());
  size_t ascii = 0;
  for (; ascii < utf8.size(); ++ascii) {
    const auto byte = static_cast<uint8_t>(utf8[ascii]);
    if (byte >= 0x80) break;
    out[ascii] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
  }
  out.resize(ascii);
  utf8.remove_prefix(ascii);
  while (!utf8.empty()) {
    const auto lead = static_cast<uint8_t>(utf8[0]);
    if (lead < 0x80) {
      out += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + 0x20 : lead);
      utf8.remove_prefix(1);
      continue;
    }
    const Utf8Char c = decodeUtf8(utf8);
    const bool valid = c.length > 1;
    const size_t length = valid ? static_cast<size_t>(c.length) : 1;
    const char32_t folded = valid ? foldCodePoint(c.codePoint) : c.codePoint;
    if (valid && folded != c.codePoint) {
      appendUtf8(out, folded);
    } else {
      out.append(utf8.substr(0, length));
    }
    utf8.remove_prefix(length);
  }
}

}  // namespace library
