#pragma once
// KeyExpression: the index key expressions this engine evaluates, and the
// filter (FOR) expressions of tags.
//
// Key expressions:
//   expr  := term { "+" term }            terms joined by "+" must be text
//   term  := FIELD                          a field of the table
//          | UPPER "(" expr ")"             text, a to z upper-cased
//          | DTOS "(" expr ")"              date as text YYYYMMDD (8 blanks when empty)
//          | STR "(" expr [ "," len [ "," dec ] ] ")"
//                                           number as text, right-aligned in len
//                                           (default 10) with dec decimals
//                                           (default 0); all "*" when too long
// Names and functions are not case-sensitive. A lone numeric, date or logical
// field gives the stored key of its type (see CdxKey.h); every other result is
// a character key as long as the text.
//
// Filter expressions: a logical field, optionally negated by ".NOT." or "!".

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/engine/DbfFile.h"

namespace engine {

class KeyExpression {
 public:
  static constexpr uint16_t kMaxKeyLength = 240;

  // Compiles `text`; nullptr with `why` set when the expression is outside the
  // forms above or names a field the table lacks.
  static std::unique_ptr<KeyExpression> compile(const std::string& text, const std::vector<DbfField>& fields,
                                                std::string& why);
  ~KeyExpression();

  char keyType() const;        // 'C', 'N', 'D' or 'L'
  uint16_t keyLength() const;  // bytes of the stored key
  // The stored key of a record buffer (deletion byte at offset 0).
  std::string evaluate(const char* record) const;
  // The same key read in place, for a key that is one character field as
  // it stands (such as a catalogue's FILENAME tag): true with `key` the
  // field's bytes in `record`. False for any other expression.
  bool keyInPlace(const char* record, std::string_view& key) const;

  struct Node;

 private:
  KeyExpression() = default;
  std::unique_ptr<Node> root_;
};

class FilterExpression {
 public:
  // Compiles `text`; nullptr with `why` set when it is not a supported filter.
  static std::unique_ptr<FilterExpression> compile(const std::string& text,
                                                   const std::vector<DbfField>& fields, std::string& why);
  // True when the record passes the filter.
  bool passes(const char* record) const;

 private:
  FilterExpression() = default;
  uint32_t offset_ = 0;
  bool negated_ = false;
};

}  // namespace engine
