/*
 * Implements the text type over a std::string. A null C string counts as empty, and positions past
 * the end are clipped or give an empty text rather than reaching std::string's throwing checks.
 * Comparison is by unsigned bytes, then by length.
 */
#include "core/RWCString.h"

#include <cstring>

#include "core/RWLocaleSnapshot.h"

// A null pointer gives the empty text, as in operator=, append and prepend.
RWCString::RWCString(const char* text) : text_(text ? text : "") {}
// The length is taken as given, so embedded NUL bytes are kept.
RWCString::RWCString(const char* data, size_t length) : text_(data, length) {}
RWCString::RWCString(size_t count, char fill) : text_(count, fill) {}

RWCString& RWCString::operator=(const char* text) {
  text_ = text ? text : "";
  return *this;
}

RWCString& RWCString::append(const char* more) {
  if (more) text_ += more;
  return *this;
}

RWCString& RWCString::prepend(const char* more) {
  if (more) text_.insert(0, more);
  return *this;
}

RWCString& RWCString::insert(size_t pos, const RWCString& more) {
  text_.insert(pos < text_.size() ? pos : text_.size(), more.text_);
  return *this;
}

RWCString RWCString::substr(size_t start, size_t length) const {
  // Checked first because std::string::substr throws when start passes the size.
  if (start >= text_.size()) return RWCString();
  return RWCString(text_.substr(start, length));
}

RWCString& RWCString::replace(size_t start, size_t length, const RWCString& with) {
  // A start past the end is clipped to the end, so `with` is appended; std::string::replace clips
  // the length itself.
  if (start > text_.size()) start = text_.size();
  text_.replace(start, length, with.text_);
  return *this;
}

RWCString& RWCString::remove(size_t start, size_t length) {
  if (start < text_.size()) text_.erase(start, length);
  return *this;
}

RWCString& RWCString::truncate(size_t length) {
  if (length < text_.size()) text_.resize(length);
  return *this;
}

RWCString RWCString::strip() const {
  size_t begin = text_.find_first_not_of(' ');
  // An empty or all-blank text leaves nothing.
  if (begin == std::string::npos) return RWCString();
  size_t end = text_.find_last_not_of(' ');
  return RWCString(text_.substr(begin, end - begin + 1));
}

RWCString& RWCString::toUpper() {
  for (char& c : text_) c = RWLocaleSnapshot::toUpper(c);
  return *this;
}

int RWCString::compareTo(const RWCString& other) const {
  // Byte order, unsigned, as the tables compare keys.
  size_t n = text_.size() < other.text_.size() ? text_.size() : other.text_.size();
  // memcmp compares bytes as unsigned, so 0x80 sorts after 'z'; on an equal common prefix the
  // shorter text comes first ("AB" before "ABC").
  int c = std::memcmp(text_.data(), other.text_.data(), n);
  if (c != 0) return c < 0 ? -1 : 1;
  if (text_.size() == other.text_.size()) return 0;
  return text_.size() < other.text_.size() ? -1 : 1;
}

bool operator==(const RWCString& a, const RWCString& b) { return a.str() == b.str(); }
bool operator==(const RWCString& a, const char* b) { return a.str() == (b ? b : ""); }
RWCString operator+(const RWCString& a, const RWCString& b) { return RWCString(a).append(b); }
RWCString operator+(const RWCString& a, const char* b) { return RWCString(a).append(b); }
RWCString operator+(const char* a, const RWCString& b) { return RWCString(a).append(b); }
RWCString operator+(const RWCString& a, char b) { return RWCString(a).append(b); }
