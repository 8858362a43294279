#pragma once
// CdxKey: the stored forms of index keys, as a compound index keeps them and
// compares them (unsigned bytes, left to right).
//
//   KEY OF            BYTES       CONTENT                                   PAD
//   character field   field len   the field's bytes as stored, no change    0x20
//   numeric (N, F)    8           IEEE-754 double, big-endian; sign bit 0 → 0x00
//                                 set it, sign bit 1 → invert all 64 bits
//   date (D)          8           Julian day number as such a double;       0x00
//                                 the empty date keys as 0.0
//   logical (L)       1           'T' or 'F' (blank or unknown → 'F')       none
//
// Examples: 0 → 80 00 00 00 00 00 00 00; 1 → BF F0 00 ..; -1 → 40 0F FF ..;
// 1994-03-15 → JDN 2449427 → C1 42 B0 09 80 00 00 00.
// The pad byte is what trailing compression in leaf pages removes.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class CdxKey {
 public:
  static constexpr int kNumericKeyLength = 8;
  static constexpr int kDateKeyLength = 8;
  static constexpr int kLogicalKeyLength = 1;

  // `text` cut or padded with blanks to `keyLength` bytes.
  static std::string character(std::string_view text, uint16_t keyLength);

  // The 8-byte key of `value`; -0.0 keys as +0.0 so that it sorts with 0.
  static std::string numeric(double value);
  // The key of a numeric field's stored text (blank padded digits, optional
  // sign and decimal point). Blank, overflow ("***") or unreadable text keys
  // as 0.
  static std::string numericField(std::string_view fieldText);
  // The value held by an 8-byte numeric or date key (inverse of `numeric`).
  // Requires key.size() == 8.
  static double value(std::string_view key);

  // Julian day number of a Gregorian date (1901-01-01 → 2415386).
  static int64_t julianDay(int year, int month, int day);
  // The key of a date field's stored text "YYYYMMDD". Blank text, and any
  // text that is not eight digits of a valid calendar date, keys as 0.0.
  static std::string dateField(std::string_view fieldText);

  // 'T' for a field byte T, t, Y or y; 'F' for anything else (also blank).
  static std::string logicalField(char fieldByte);

  // Pad byte removed by trailing compression for a tag of this key type
  // ('C' → 0x20, 'N', 'D', 'L' → 0x00).
  static char padByte(char keyType);
};

}  // namespace engine
