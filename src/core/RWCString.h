#pragma once
// RWCString: the text type of every string the program builds or stores.
//
// Texts are byte strings in code page 437; a text may hold any byte, NUL
// included (a memo may). Operations are those of an ordinary string class;
// positions are 0-based and kNotFound marks "no position".

#include <cstddef>
#include <string>
#include <string_view>

class RWLocaleSnapshot;

class RWCString {
 public:
  static constexpr size_t kNotFound = std::string::npos;

  RWCString() = default;
  RWCString(const char* text);  // NOLINT: texts convert implicitly, as literals do
  RWCString(const char* data, size_t length);
  RWCString(size_t count, char fill);
  explicit RWCString(std::string text) : text_(std::move(text)) {}
  explicit RWCString(std::string_view text) : text_(text) {}

  RWCString& operator=(const char* text);
  RWCString& append(const RWCString& more) {
    text_ += more.text_;
    return *this;
  }
  RWCString& append(const char* more);
  RWCString& append(const char* data, size_t length) {
    text_.append(data, length);
    return *this;
  }
  RWCString& append(char c) {
    text_ += c;
    return *this;
  }
  RWCString& operator+=(const RWCString& more) { return append(more); }
  RWCString& operator+=(const char* more) { return append(more); }
  RWCString& operator+=(char c) { return append(c); }
  RWCString& prepend(const RWCString& more) {
    text_.insert(0, more.text_);
    return *this;
  }
  RWCString& prepend(const char* more);
  RWCString& prepend(size_t count, char c) {
    text_.insert(0, count, c);
    return *this;
  }
  RWCString& insert(size_t pos, const RWCString& more);

  // Finds a character or a text (exact bytes) from `start`; kNotFound when absent.
  size_t first(char c, size_t start = 0) const { return text_.find(c, start); }
  size_t index(const RWCString& pattern, size_t start = 0) const { return text_.find(pattern.text_, start); }
  bool contains(const RWCString& pattern) const { return index(pattern) != kNotFound; }

  // Substring of up to `length` characters from `start`; empty when start is past the end.
  RWCString substr(size_t start, size_t length = kNotFound) const;
  // Replaces `length` characters from `start` (clipped to the text) by `with`.
  RWCString& replace(size_t start, size_t length, const RWCString& with);
  RWCString& remove(size_t start, size_t length = kNotFound);
  // Keeps the first `length` characters.
  RWCString& truncate(size_t length);

  // The text without blanks (32) at both ends.
  RWCString strip() const;
  // Upper-cases with the locale snapshot's table (a to z only).
  RWCString& toUpper();

  size_t length() const { return text_.size(); }
  bool isNull() const { return text_.empty(); }
  const char* data() const { return text_.c_str(); }
  char operator[](size_t i) const { return text_[i]; }
  char& operator[](size_t i) { return text_[i]; }

  int compareTo(const RWCString& other) const;
  const std::string& str() const { return text_; }
  std::string_view view() const { return text_; }

 private:
  std::string text_;
};

bool operator==(const RWCString& a, const RWCString& b);
bool operator==(const RWCString& a, const char* b);
inline bool operator!=(const RWCString& a, const RWCString& b) { return !(a == b); }
inline bool operator!=(const RWCString& a, const char* b) { return !(a == b); }
inline bool operator<(const RWCString& a, const RWCString& b) { return a.compareTo(b) < 0; }
RWCString operator+(const RWCString& a, const RWCString& b);
RWCString operator+(const RWCString& a, const char* b);
RWCString operator+(const char* a, const RWCString& b);
RWCString operator+(const RWCString& a, char b);
