/*
 * Compiles key expression text into a tree of Nodes and turns a record buffer into the stored key
 * that tree describes. A Parser reads the text left to right through one position, and keeps only
 * the first failure it meets. parseExpr handles "+" joins, parseTerm handles field names, and
 * parseCall handles function calls. Each node's result type and length are settled while parsing,
 * so compile can check the key length before any record exists. FilterExpression is a separate,
 * much smaller form: one logical field, possibly negated, kept only as its offset and a flag.
 */
#include "tables/engine/KeyExpression.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/DecimalField.h"
#include "core/UpperCase.h"
#include "tables/cdx/CdxKey.h"

namespace engine {

// kind chooses how evaluateText works; type and length describe the node's result. parts holds the
// argument of a function node, or every term of a Join.
struct KeyExpression::Node {
  enum class Kind { Field, Upper, Dtos, Str, Join };
  Kind kind = Kind::Field;
  char type = 'C';      // C, N, D, L
  uint16_t length = 0;  // text length for C results
  DbfField field;       // copied, so an expression can be checked before the table exists
  // Read only by Str nodes; the defaults 10 and 0 apply when STR is given no length or no
  // decimals.
  int strLength = 10;
  int strDecimals = 0;
  std::vector<std::unique_ptr<Node>> parts;
};

namespace {

using Node = KeyExpression::Node;

std::string upper(std::string text) { return core::upperCased(text); }

// Recursive-descent parser over the expression text.
class Parser {
 public:
  Parser(const std::string& text, const std::vector<DbfField>& fields) : text_(text), fields_(fields) {}

  // Every failure lands in why_, so a node that was built still gives nullptr when anything failed
  // along the way. Positions are 1-based: "NAME X" stops with pos_ at 5, so the message names
  // position 6.
  std::unique_ptr<Node> parseAll(std::string& why) {
    std::unique_ptr<Node> node = parseExpr();
    skipBlanks();
    if (node && pos_ != text_.size()) fail("unexpected text at position " + std::to_string(pos_ + 1));
    if (!why_.empty()) {
      why = why_;
      return nullptr;
    }
    return node;
  }

 private:
  // Only the first message is kept, so the specific reason from a nested call survives the
  // failures of its callers.
  void fail(const std::string& why) {
    if (why_.empty()) why_ = why;
  }
  void skipBlanks() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  bool take(char c) {
    skipBlanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Upper-casing the word makes field and function names match without regard to case; the word is
  // empty when the next character is not a letter, a digit or '_'.
  std::string word() {
    skipBlanks();
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    return upper(text_.substr(start, pos_ - start));
  }
  // A length or count of STR(): digits alone, at most 999.
  bool number(int& out) {
    const core::DecimalField number = core::readDecimalField(word(), 999, core::DecimalBlanks::Refused);
    if (!number.isNumber()) return false;
    out = static_cast<int>(number.value);
    return true;
  }

  // A Join node is made only when at least one '+' follows the first term. Types are checked once
  // every term has been read: NAME(20)+CITY(30) gives a C node of length 50.
  std::unique_ptr<Node> parseExpr() {
    std::unique_ptr<Node> first = parseTerm();
    if (!first || !take('+')) return first;
    auto join = std::make_unique<Node>();
    join->kind = Node::Kind::Join;
    join->parts.push_back(std::move(first));
    do {
      std::unique_ptr<Node> next = parseTerm();
      // The failed term has already set why_.
      if (!next) return nullptr;
      join->parts.push_back(std::move(next));
    } while (take('+'));
    unsigned total = 0;
    for (const auto& part : join->parts) {
      if (part->type != 'C') {
        fail("only text can be joined with +");
        return nullptr;
      }
      total += part->length;
    }
    // The clamp keeps a huge sum from wrapping to a small one, which compile would then accept as
    // within kMaxKeyLength.
    join->length = static_cast<uint16_t>(std::min<unsigned>(total, 0xFFFF));
    return join;
  }

  // Field names are compared exactly with the upper-cased word. An F field counts as N, and only
  // C, N, D and L results may be keys, so a memo field is refused here.
  std::unique_ptr<Node> parseTerm() {
    std::string name = word();
    if (name.empty()) {
      fail("a field name or function was expected at position " + std::to_string(pos_ + 1));
      return nullptr;
    }
    if (take('(')) return parseCall(name);
    for (const DbfField& field : fields_) {
      if (field.name != name) continue;
      auto node = std::make_unique<Node>();
      node->field = field;
      node->type = field.type == 'F' ? 'N' : field.type;
      node->length = field.length;
      if (std::string("CNDL").find(node->type) == std::string::npos) {
        fail("field " + name + " cannot be part of a key");
        return nullptr;
      }
      return node;
    }
    fail("the table has no field " + name);
    return nullptr;
  }

  // The argument is a whole expression, so UPPER(A+B) parses. Because it is parsed before the
  // function name is checked, an error inside it is reported ahead of an unknown function.
  std::unique_ptr<Node> parseCall(const std::string& name) {
    auto node = std::make_unique<Node>();
    std::unique_ptr<Node> argument = parseExpr();
    if (!argument) return nullptr;
    if (name == "UPPER" && argument->type == 'C') {
      node->kind = Node::Kind::Upper;
      node->length = argument->length;
    } else if (name == "DTOS" && argument->type == 'D') {
      node->kind = Node::Kind::Dtos;
      node->length = 8;
    } else if (name == "STR" && argument->type == 'N') {
      node->kind = Node::Kind::Str;
      // A comma must be followed by a number: STR(X,) and STR(X,5,) both fail here.
      if (take(',') && (!number(node->strLength) || (take(',') && !number(node->strDecimals)))) {
        fail("STR takes whole numbers for length and decimals");
        return nullptr;
      }
      // Decimals must leave room in the length: STR(X,5,5) is refused, while STR(X,5,4) is
      // accepted.
      if (node->strLength < 1 || node->strLength > KeyExpression::kMaxKeyLength ||
          node->strDecimals >= node->strLength) {
        fail("STR length or decimals out of range");
        return nullptr;
      }
      node->length = static_cast<uint16_t>(node->strLength);
    } else {
      fail("unsupported function " + name + " or argument type");
      return nullptr;
    }
    if (!take(')')) {
      fail("missing ) after " + name);
      return nullptr;
    }
    node->parts.push_back(std::move(argument));
    return node;
  }

  // These are references, so a Parser must not outlive the text and fields it was given; compile
  // uses it only as a temporary.
  const std::string& text_;
  const std::vector<DbfField>& fields_;
  size_t pos_ = 0;
  std::string why_;
};

// The field offset counts from the start of the record, the deletion byte included.
std::string fieldText(const Node& node, const char* record) {
  return std::string(record + node.field.offset, node.field.length);
}

// All blanks, or the '*' of an overflowed number, gives 0.
double numberOf(const std::string& text) {
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos || text[start] == '*') return 0.0;
  return std::strtod(text.c_str() + start, nullptr);
}

// Rounds half away from zero, as xBase's STR does.
std::string formatNumber(double value, int length, int decimals) {
  // For 2.345 with 2 decimals: the scale is 100, 234.5 rounds to 235, and the value becomes 2.35,
  // printed as "  2.35" in length 6. Any text longer than the length, such as 123456 in length 5,
  // becomes "*****". A value too large for the buffer is cut short there, but it still overruns
  // the length and gives stars.
  double scale = std::pow(10.0, decimals);
  value = std::round(value * scale) / scale;
  if (value == 0.0) value = 0.0;  // no "-0"
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%*.*f", length, decimals, value);
  std::string text(buffer);
  if (static_cast<int>(text.size()) > length) return std::string(static_cast<size_t>(length), '*');
  return text;
}

// The value of a node as text (for C nodes) or as the raw field text.
std::string evaluateText(const Node& node, const char* record) {
  switch (node.kind) {
    case Node::Kind::Field:
      return fieldText(node, record);
    case Node::Kind::Upper:
      return upper(evaluateText(*node.parts[0], record));
    case Node::Kind::Dtos: {
      std::string date = evaluateText(*node.parts[0], record);
      return date.size() == 8 ? date : std::string(8, ' ');
    }
    case Node::Kind::Str:
      return formatNumber(numberOf(evaluateText(*node.parts[0], record)), node.strLength, node.strDecimals);
    case Node::Kind::Join: {
      std::string text;
      for (const auto& part : node.parts) text += evaluateText(*part, record);
      return text;
    }
  }
  // Reached only for a kind outside the enum.
  return std::string();
}

}  // namespace

KeyExpression::~KeyExpression() = default;

// Only character roots are length-checked here, because N, D and L roots have the fixed lengths
// that keyLength gives. UPPER(NAME)+CITY with lengths 200 and 50 totals 250 and is refused.
std::unique_ptr<KeyExpression> KeyExpression::compile(const std::string& text,
                                                      const std::vector<DbfField>& fields, std::string& why) {
  std::unique_ptr<Node> root = Parser(text, fields).parseAll(why);
  if (!root) return nullptr;
  if (root->type == 'C' && (root->length == 0 || root->length > kMaxKeyLength)) {
    why = "the key is longer than " + std::to_string(kMaxKeyLength) + " bytes";
    return nullptr;
  }
  std::unique_ptr<KeyExpression> expression(new KeyExpression);
  expression->root_ = std::move(root);
  return expression;
}

char KeyExpression::keyType() const { return root_->type; }

uint16_t KeyExpression::keyLength() const {
  switch (root_->type) {
    case 'N':
      return CdxKey::kNumericKeyLength;
    case 'D':
      return CdxKey::kDateKeyLength;
    case 'L':
      return CdxKey::kLogicalKeyLength;
    default:
      return root_->length;
  }
}

// Every function gives text, so an N, D or L root is always a lone field. A logical field with
// empty text is treated as a blank.
std::string KeyExpression::evaluate(const char* record) const {
  std::string text = evaluateText(*root_, record);
  switch (root_->type) {
    case 'N':
      return CdxKey::numericField(text);
    case 'D':
      return CdxKey::dateField(text);
    case 'L':
      return CdxKey::logicalField(text.empty() ? ' ' : text[0]);
    default:
      return CdxKey::character(text, root_->length);
  }
}

// The view points into `record`, so it stays valid only while that buffer is alive and unchanged.
bool KeyExpression::keyInPlace(const char* record, std::string_view& key) const {
  const Node& root = *root_;
  if (root.kind != Node::Kind::Field || root.type != 'C' || root.field.length != root.length) return false;
  key = std::string_view(record + root.field.offset, root.length);
  return true;
}

// The text is upper-cased and trimmed, and a leading ".NOT." or "!" is stripped: " !DELETED "
// becomes negated DELETED. What remains must be exactly the name of an L field. A refusal quotes
// the text as it was given.
std::unique_ptr<FilterExpression> FilterExpression::compile(const std::string& text,
                                                            const std::vector<DbfField>& fields,
                                                            std::string& why) {
  std::string rest = upper(text);
  auto strip = [](std::string s) {
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  rest = strip(rest);
  std::unique_ptr<FilterExpression> filter(new FilterExpression);
  if (rest.rfind(".NOT.", 0) == 0 || rest.rfind("!", 0) == 0) {
    filter->negated_ = true;
    rest = strip(rest.substr(rest[0] == '!' ? 1 : 5));
  }
  for (const DbfField& field : fields) {
    if (field.name == rest && field.type == 'L') {
      filter->offset_ = field.offset;
      return filter;
    }
  }
  why = "unsupported filter " + text;
  return nullptr;
}

bool FilterExpression::passes(const char* record) const {
  // The comparison with `negated_` turns the result around: a true field fails a negated filter.
  bool value = CdxKey::logicalField(record[offset_]) == "T";
  return value != negated_;
}

}  // namespace engine
