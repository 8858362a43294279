#pragma once
// Field4, Field4memo: accessors bound to one field of an open table's record
// buffer, or to none. Reads and writes through an unbound accessor do
// nothing: reads give an empty text or 0, writes are ignored.

#include <cstddef>
#include <memory>
#include <string>

class Code4;
class Data4;

namespace engine {
class Table;
}

class Field4 {
 public:
  Field4() = default;
  virtual ~Field4() = default;
  Field4(const Field4&) = default;
  Field4& operator=(const Field4&) = default;

  // Binds to the field `name` of `data` (names compare upper-cased). A name
  // the table lacks raises -210 "Unrecognized Field Name" with the name, and
  // leaves the accessor unbound. Returns 0 or a negative code.
  int init(Data4& data, const char* name);
  void unbind();
  bool isBound() const;

  const std::string& name() const;
  char type() const;   // type letter; "F" reads as "N"; 0 when unbound
  int length() const;  // width in the record
  int decimals() const;

  // The full contents, trailing blanks included, as a terminated string in a
  // buffer shared by all such reads (at most 256 characters); a memo field
  // gives its whole text instead. Valid until the next read.
  const char* text() const;
  // The first character; 0 for a field without length.
  char firstChar() const;
  // The decimal value of the contents (leading blanks skipped; 0 when none).
  long intValue() const;
  // Marks the record changed and stores `text` left-aligned, blank-filled,
  // cut at the width. A memo field takes exactly the text.
  void assign(const char* text);
  void assign(const char* data, size_t length);
  // Marks the record changed and stores `value` as decimal digits right-aligned
  // with blanks, "-" before the first digit when negative, and the whole field
  // "*" when it does not fit.
  void assignInt(long value);

 protected:
  // The bound table while it lives and is open, else null.
  engine::Table* boundTable() const;

  std::weak_ptr<engine::Table> table_;   // tells whether the table still lives
  engine::Table* tableInUse_ = nullptr;  // the same table, for the calls
  Code4* context_ = nullptr;
  int index_ = -1;
};

class Field4memo : public Field4 {
 public:
  // Length of the memo text (which may hold any byte, NUL included), known
  // without reading the text. A damaged memo raises its error (as text()
  // does) and gives 0. For a field that is not a memo: the length of text().
  size_t textLength() const;
};
