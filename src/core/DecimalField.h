#pragma once
// Reading an unsigned decimal number stored as text: the numeric and memo
// fields of the tables (digits padded with blanks on either side) and the
// numbers of system files (digits alone). Only the digits 0-9 count: a sign,
// a point, a tab or blanks between digits make the text no number, so every
// reader of a field accepts and refuses the same texts.

#include <cstdint>
#include <string_view>

namespace core {

// Whether blanks (spaces only) may stand before and after the digits.
enum class DecimalBlanks { Refused, Around };

struct DecimalField {
  enum class Status {
    Number,      // digits whose value is at most the limit: `value`
    Blank,       // no digits at all: empty, or blanks alone where allowed
    NotANumber,  // anything else: a sign, a letter, blanks between digits
    TooLarge,    // digits beyond the limit; `value` is the limit
  };
  Status status = Status::Blank;
  uint64_t value = 0;

  bool isNumber() const { return status == Status::Number; }
};

// Reads `text` as an unsigned decimal number of at most `limit` (leading
// zeros allowed). Never overflows, however many digits the text holds.
DecimalField readDecimalField(std::string_view text, uint64_t limit, DecimalBlanks blanks);

}  // namespace core
