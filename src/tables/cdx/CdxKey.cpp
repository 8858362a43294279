/*
 * Builds the byte strings that a compound index stores and compares as keys. Text is cut and
 * padded with blanks, logical bytes become 'T' or 'F', and numbers and dates become 8 bytes whose
 * unsigned byte order follows numeric order. Numeric and date field text is parsed first, and any
 * text that cannot be read keys as zero. value reverses the bit mapping of numeric, and padByte
 * gives the byte that leaf compression trims for each key type.
 */
#include "tables/cdx/CdxKey.h"

#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

constexpr uint64_t kSignBit = uint64_t{1} << 63;

// A zero byte also counts as blank, so a date field of all 0x00 bytes keys as empty.
bool isBlank(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\0') return false;
  }
  return true;
}

// Parses optional blanks, sign, digits, point, digits, blanks. Anything else
// (the overflow mark "***" included) is not a number.
bool parseDecimal(std::string_view text, double& out) {
  // Only accepted characters are copied into `digits`, so strtod sees nothing else. For example, "
  // -12.50 " gives "-12.50", which is -12.5. "1.2.3" stops at the second point and then fails
  // because text is left over, and "+" or "." alone has no digit and fails.
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string digits;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits += text[i++];
  bool any = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      break;
    }
  }
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0')) ++i;
  if (!any || i != text.size()) return false;
  out = std::strtod(digits.c_str(), nullptr);
  return true;
}

int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian leap rule: 2000 is a leap year, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::string CdxKey::character(std::string_view text, uint16_t keyLength) {
  std::string key(text.substr(0, keyLength));
  key.resize(keyLength, ' ');
  return key;
}

std::string CdxKey::numeric(double value) {
  // -0.0 compares equal to 0.0, so the assignment turns it into +0.0 and both key as 80 00 00 00
  // 00 00 00 00.
  if (value == 0.0) value = 0.0;  // -0.0 becomes +0.0
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  // Setting the sign bit lifts every non-negative value above every negative one. Inverting a
  // negative value makes a larger magnitude sort lower. For example, 1.0 has bits 3FF0... and
  // gives BFF0..., while -1.0 has bits BFF0... and gives 400F FF....
  bits = (bits & kSignBit) ? ~bits : (bits | kSignBit);
  std::string key(kNumericKeyLength, '\0');
  for (int i = 0; i < kNumericKeyLength; ++i) {
    // The most significant byte goes first, so comparing bytes left to right matches numeric
    // order.
    key[i] = static_cast<char>(bits >> (8 * (kNumericKeyLength - 1 - i)));
  }
  return key;
}

std::string CdxKey::numericField(std::string_view fieldText) {
  double value = 0.0;
  if (!parseDecimal(fieldText, value)) value = 0.0;
  return numeric(value);
}

double CdxKey::value(std::string_view key) {
  uint64_t bits = 0;
  for (int i = 0; i < kNumericKeyLength; ++i) {
    bits = (bits << 8) | static_cast<unsigned char>(key[i]);
  }
  // A set top bit marks a non-negative value, whose sign bit is cleared; any other key was an
  // inverted negative value and is inverted back.
  bits = (bits & kSignBit) ? (bits & ~kSignBit) : ~bits;
  double result = 0.0;
  std::memcpy(&result, &bits, sizeof result);
  return result;
}

int64_t CdxKey::julianDay(int year, int month, int day) {
  // a is 1 for January and February, which counts them as months 11 and 12 of the year before, so
  // the leap day falls at the end of a year. For 1901-01-01: a=1, y2=6700, m2=10, so
  // 1+306+2445500+1675-67+16-32045 = 2415386.
  int64_t a = (14 - month) / 12;
  int64_t y2 = year + 4800 - a;
  int64_t m2 = month + 12 * a - 3;
  return day + (153 * m2 + 2) / 5 + 365 * y2 + y2 / 4 - y2 / 100 + y2 / 400 - 32045;
}

std::string CdxKey::dateField(std::string_view fieldText) {
  if (fieldText.size() != 8 || isBlank(fieldText)) return numeric(0.0);
  for (char c : fieldText) {
    if (c < '0' || c > '9') return numeric(0.0);
  }
  int year = std::atoi(std::string(fieldText.substr(0, 4)).c_str());
  int month = std::atoi(std::string(fieldText.substr(4, 2)).c_str());
  int day = std::atoi(std::string(fieldText.substr(6, 2)).c_str());
  // An impossible date such as "19940230" keys as 0.0, the same as a blank date.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return numeric(0.0);
  return numeric(static_cast<double>(julianDay(year, month, day)));
}

std::string CdxKey::logicalField(char fieldByte) {
  // Any other byte, a blank included, gives 'F'.
  bool yes = fieldByte == 'T' || fieldByte == 't' || fieldByte == 'Y' || fieldByte == 'y';
  return std::string(1, yes ? 'T' : 'F');
}

char CdxKey::padByte(char keyType) { return keyType == 'C' ? ' ' : '\0'; }

}  // namespace engine
