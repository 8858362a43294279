#include "platform/Cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What each byte shows on a PC text screen. 0x00 is shown as a blank; 0x01 to
// 0x1F and 0x7F have graphic forms of their own.
const char32_t kGlyphs[256] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022', U'\u25D8',
    U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C', U'\u25BA', U'\u25C4',
    U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192',
    U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC', U' ',      U'!',      U'"',      U'#',
    U'$',      U'%',      U'&',      U'\'',     U'(',      U')',      U'*',      U'+',      U',',
    U'-',      U'.',      U'/',      U'0',      U'1',      U'2',      U'3',      U'4',      U'5',
    U'6',      U'7',      U'8',      U'9',      U':',      U';',      U'<',      U'=',      U'>',
    U'?',      U'@',      U'A',      U'B',      U'C',      U'D',      U'E',      U'F',      U'G',
    U'H',      U'I',      U'J',      U'K',      U'L',      U'M',      U'N',      U'O',      U'P',
    U'Q',      U'R',      U'S',      U'T',      U'U',      U'V',      U'W',      U'X',      U'Y',
    U'Z',      U'[',      U'\\',     U']',      U'^',      U'_',      U'`',      U'a',      U'b',
    U'c',      U'd',      U'e',      U'f',      U'g',      U'h',      U'i',      U'j',      U'k',
    U'l',      U'm',      U'n',      U'o',      U'p',      U'q',      U'r',      U's',      U't',
    U'u',      U'v',      U'w',      U'x',      U'y',      U'z',      U'{',      U'|',      U'}',
    U'~',      U'\u2302', U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5',
    U'\u00E7', U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9', U'\u00FF',
    U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192', U'\u00E1', U'\u00ED',
    U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310', U'\u00AC',
    U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591', U'\u2592', U'\u2593', U'\u2502',
    U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D',
    U'\u255C', U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C',
    U'\u255E', U'\u255F', U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C',
    U'\u2567', U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1',
    U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398',
    U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229', U'\u2261', U'\u00B1', U'\u2265',
    U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A',
    U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

// ASCII look-alikes of 0x80 to 0xFF: letters without accents, box lines as
// "+", "-", "=", "|", shades and blocks as "#".
const char kAsciiHigh[129] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--24!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBgpSsmtPOOd8fen"
    "=+><()/=o..Vn2# ";

using ReverseEntry = std::pair<char32_t, uint8_t>;

// Unicode to byte for 0x80-0xFF, sorted by code point for a binary search.
const std::array<ReverseEntry, 128>& reverseTable() {
  static const std::array<ReverseEntry, 128> table = [] {
    std::array<ReverseEntry, 128> entries{};
    for (int i = 0; i < 128; ++i) entries[i] = {kGlyphs[128 + i], static_cast<uint8_t>(128 + i)};
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t c) { return kGlyphs[c]; }

int unicodeToCp437(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  const auto& table = reverseTable();
  auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{u, 0},
                             [](const ReverseEntry& a, const ReverseEntry& b) { return a.first < b.first; });
  if (it != table.end() && it->first == u) return it->second;
  return -1;
}

char cp437ToAscii(uint8_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<char>(c);
  if (c >= 0x80) return kAsciiHigh[c - 0x80];
  return c == 0 ? ' ' : '*';
}

void appendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

Utf8Char decodeUtf8(std::string_view bytes) {
  constexpr Utf8Char kInvalid{0xFFFD, 1};
  if (bytes.empty()) return {0, 0};
  const auto lead = static_cast<uint8_t>(bytes[0]);
  if (lead < 0x80) return {lead, 1};
  int length;
  char32_t value;
  char32_t least;  // the smallest code point of this length: shorter forms are invalid
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return kInvalid;
  }
  for (int i = 1; i < length; ++i) {
    if (i >= static_cast<int>(bytes.size())) return {0, 0};
    const auto next = static_cast<uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    value = (value << 6) | (next & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
  return {value, length};
}

std::string fileNameToCp437(std::string_view hostName) {
  std::string name;
  fileNameToCp437(hostName, name);
  return name;
}

namespace {

// Whether every byte of [from, from + 8) is printable ASCII (0x20 to 0x7E).
bool wordPrintableAscii(const char* from) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint64_t word;
  std::memcpy(&word, from, sizeof word);
  // Some byte has its high bit set, or lies below 0x20 (taking 0x20 from
  // it borrows its high bit), or is 0x7F (zero once 0x7F is xored out).
  // Borrows run on only from a byte that already fails, so the answer for
  // the word as a whole is exact.
  const uint64_t below = (word - 0x20 * kOnes) & ~word;
  const uint64_t xored = word ^ (0x7F * kOnes);
  const uint64_t del = (xored - kOnes) & ~xored;
  return ((word | below | del) & kHighBits) == 0;
}

#if defined(__SSE2__)
// The same for [from, from + 16), in one vector: as signed bytes, the
// printable ones are those above 0x1F and below 0x7F (a byte of 0x80 or
// more is negative).
bool blockPrintableAscii(const char* from) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i printable =
      _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
  return _mm_movemask_epi8(printable) == 0xFFFF;
}
#endif

// Whether every byte of `bytes` is printable ASCII (0x20 to 0x7E): a scan
// asks this of every name it reads. Whole blocks of 16 or 8 bytes are
// looked at at once; a name's last bytes as the block that ends with them,
// which may take again bytes already looked at.
bool allPrintableAscii(std::string_view bytes) {
  const char* const data = bytes.data();
  const size_t size = bytes.size();
#if defined(__SSE2__)
  constexpr size_t kBlock = 16;
  if (size >= kBlock) {
    for (size_t at = 0; at + kBlock < size; at += kBlock) {
      if (!blockPrintableAscii(data + at)) return false;
    }
    return blockPrintableAscii(data + size - kBlock);
  }
#endif
  constexpr size_t kWord = sizeof(uint64_t);
  if (size >= kWord) {
    for (size_t at = 0; at + kWord < size; at += kWord) {
      if (!wordPrintableAscii(data + at)) return false;
    }
    return wordPrintableAscii(data + size - kWord);
  }
  for (size_t at = 0; at < size; ++at) {
    if (data[at] < 0x20 || data[at] >= 0x7F) return false;
  }
  return true;
}

// A name that is not printable ASCII, decoded character by character.
void convertDecoding(std::string_view hostName, std::string& name) {
  name.clear();
  name.reserve(hostName.size());
  while (!hostName.empty()) {
    Utf8Char ch = decodeUtf8(hostName);
    if (ch.length == 0) ch = {0xFFFD, static_cast<int>(hostName.size())};  // cut short at the end
    hostName.remove_prefix(static_cast<size_t>(ch.length));
    // Control characters would act on the screen and in listings: they go too.
    int byte = ch.codePoint < 0x20 || ch.codePoint == 0x7F ? -1 : unicodeToCp437(ch.codePoint);
    name += byte < 0 ? '_' : static_cast<char>(byte);
  }
}

// Most names are printable ASCII, which code page 437 holds as it is: a
// look at the bytes instead of a decoding. Given a string, the copy is
// string to string, the cheaper one (a scan makes it for every name).
template <typename HostName>
bool nameToCp437(const HostName& hostName, std::string& name) {
  if (allPrintableAscii(hostName)) {
    name = hostName;
    return true;
  }
  convertDecoding(hostName, name);
  return false;
}

}  // namespace

bool fileNameToCp437(std::string_view hostName, std::string& name) { return nameToCp437(hostName, name); }

bool fileNameToCp437(const std::string& hostName, std::string& name) { return nameToCp437(hostName, name); }
