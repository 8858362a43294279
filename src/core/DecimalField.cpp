#include "core/DecimalField.h"

namespace core {

DecimalField readDecimalField(std::string_view text, uint64_t limit, DecimalBlanks blanks) {
  if (blanks == DecimalBlanks::Around) {
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view()
                                           : text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  using Status = DecimalField::Status;
  if (text.empty()) return {Status::Blank, 0};
  // value * 10 + digit > limit is asked as value > tenth || (value == tenth
  // && digit > lastDigit): no overflow, and no division for each digit
  // (the memo block numbers of a whole table are read through here).
  const uint64_t tenth = limit / 10;
  const uint64_t lastDigit = limit % 10;
  uint64_t value = 0;
  bool tooLarge = false;
  for (char c : text) {
    if (c < '0' || c > '9') return {Status::NotANumber, 0};
    const auto digit = static_cast<uint64_t>(c - '0');
    if (tooLarge || value > tenth || (value == tenth && digit > lastDigit)) {
      tooLarge = true;
      continue;  // the rest must still be digits for the text to be a number
    }
    value = value * 10 + digit;
  }
  if (tooLarge) return {Status::TooLarge, limit};
  return {Status::Number, value};
}

}  // namespace core
