#pragma once
// Code page 437, the character set of every text inside the program (screen
// cells, keys, table contents, root listings). Conversions happen only at the
// edges: the terminal writer, the keyboard reader and the directory search.

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character that code-page-437 byte `c` shows (0x00 shows as a
// blank, 0x01-0x1F as their graphic forms: smileys, arrows ...).
char32_t cp437ToUnicode(uint8_t c);
// The code-page-437 byte for Unicode character `u`, or -1 when it has none.
// Characters below 0x80 map to themselves.
int unicodeToCp437(char32_t u);
// An ASCII look-alike of byte `c` for terminals without UTF-8 (box lines as
// "+", "-", "|", shades as "#", accented letters without their accents).
char cp437ToAscii(uint8_t c);

// Appends the UTF-8 form of code point `u` to `out`.
void appendUtf8(std::string& out, char32_t u);
// Decodes one UTF-8 character from the front of `bytes`: its code point and
// the number of bytes it took (1 to 4); 0 bytes when the sequence is incomplete,
// and code point U+FFFD with 1 byte when it is invalid.
struct Utf8Char {
  char32_t codePoint;
  int length;
};
Utf8Char decodeUtf8(std::string_view bytes);

// A file name as the directory search shows it: UTF-8 (or arbitrary bytes)
// to code page 437; a character with no code-page-437 form and every invalid
// byte become "_".
std::string fileNameToCp437(std::string_view hostName);
// The same into `name` (not `hostName`'s own string), its room reused: a
// scan converts every name into one entry after another. True when the name
// is printable ASCII, which code page 437 holds as it is: `name` then has
// `hostName`'s own bytes (and they are valid UTF-8).
bool fileNameToCp437(std::string_view hostName, std::string& name);
// The same for a host name held in a string: a printable ASCII name is
// copied string to string, the cheaper copy (a scan does it for every name).
bool fileNameToCp437(const std::string& hostName, std::string& name);
