// Key and filter expressions evaluated on a record buffer.
#include <gtest/gtest.h>

#include "tables/cdx/CdxKey.h"
#include "tables/engine/KeyExpression.h"

namespace {

using engine::DbfField;
using engine::KeyExpression;

// NAME C(6) at 1, CITY C(4) at 7, AMOUNT N(7,2) at 11, BORN D at 18, OK L at 26.
const std::vector<DbfField> kFields = {{"NAME", 'C', 6, 0, 1},
                                       {"CITY", 'C', 4, 0, 7},
                                       {"AMOUNT", 'N', 7, 2, 11},
                                       {"BORN", 'D', 8, 0, 18},
                                       {"OK", 'L', 1, 0, 26}};
// Byte 0 is the blank before NAME and belongs to no field; the rest lines up with kFields: "smith
// " at 1, "Rome" at 7, " -12.50" at 11, "19940315" at 18 and 'T' at 26.
const char kRecord[] = " smith Rome -12.5019940315T";

TEST(KeyExpressionTest, SupportedFormsGiveTheirKeys) {
  struct Case {
    const char* expression;
    char type;
    std::string key;
  };
  // STR rounds and pads to its width: -12.50 at the default width 10 with no decimals is "
  // -13", it fits width 3 exactly as "-13", and at width 2 it cannot fit, so the key is all stars.
  const Case cases[] = {
      {"NAME", 'C', "smith "},
      {"upper(name)", 'C', "SMITH "},
      {"NAME+CITY", 'C', "smith Rome"},
      {"UPPER(NAME + CITY)", 'C', "SMITH ROME"},
      {"DTOS(BORN)", 'C', "19940315"},
      {"CITY+DTOS(BORN)", 'C', "Rome19940315"},
      {"STR(AMOUNT)", 'C', "       -13"},
      {"STR(AMOUNT,8,2)", 'C', "  -12.50"},
      {"STR(AMOUNT,3)", 'C', "-13"},
      {"STR(AMOUNT,2)", 'C', "**"},
      {"AMOUNT", 'N', engine::CdxKey::numeric(-12.5)},
      {"BORN", 'D', engine::CdxKey::dateField("19940315")},
      {"OK", 'L', "T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    std::string why;
    std::unique_ptr<KeyExpression> e = KeyExpression::compile(c.expression, kFields, why);
    ASSERT_NE(e, nullptr) << why;
    EXPECT_EQ(e->keyType(), c.type);
    EXPECT_EQ(e->evaluate(kRecord), c.key);
    // The key length is fixed when the expression compiles, so it must equal the size of the key
    // evaluated from the record.
    EXPECT_EQ(e->keyLength(), c.key.size());
    // Read in place only where the key is one character field's own bytes,
    // and then the same key.
    std::string_view inPlace;
    // Only the bare field qualifies. UPPER changes the bytes, and NAME+CITY is refused although
    // the two fields lie next to each other in the record.
    const bool plainField = std::string(c.expression) == "NAME";
    ASSERT_EQ(e->keyInPlace(kRecord, inPlace), plainField);
    if (plainField) {
      EXPECT_EQ(inPlace, c.key);
    }
  }
}

TEST(KeyExpressionTest, UnsupportedFormsAreRefused) {
  const char* cases[] = {
      "",           "NOSUCH",           "NAME+AMOUNT",     "LOWER(NAME)",      "UPPER(AMOUNT)",
      "DTOS(NAME)", "STR(NAME)",        "NAME-CITY",       "UPPER(NAME",       "STR(AMOUNT,x)",
      "NAME CITY",  "SUBSTR(NAME,1,2)", "STR(AMOUNT,2,5)", "STR(AMOUNT,1000)", "STR(AMOUNT,-8)"};
  // Each refusal must return null and also leave a reason in `why`.
  for (const char* expression : cases) {
    std::string why;
    EXPECT_EQ(KeyExpression::compile(expression, kFields, why), nullptr) << expression;
    EXPECT_FALSE(why.empty()) << expression;
  }
}

TEST(KeyExpressionTest, FiltersOnALogicalField) {
  struct Case {
    const char* filter;
    char value;
    bool passes;
  };
  // 'T' and 'y' pass while 'F' and a blank fail. The field name matches in any case, and ".NOT."
  // or "!" inverts the result, with blanks allowed around them, so a blank passes under " .not.OK
  // ".
  const Case cases[] = {{"OK", 'T', true},       {"ok", 'y', true},       {"OK", 'F', false},
                        {"OK", ' ', false},      {".NOT. OK", 'F', true}, {"!OK", 'T', false},
                        {" .not.OK ", ' ', true}};
  for (const Case& c : cases) {
    std::string why;
    auto filter = engine::FilterExpression::compile(c.filter, kFields, why);
    ASSERT_NE(filter, nullptr) << c.filter;
    std::string record = kRecord;
    // Offset 26 is the OK field, so only the logical value changes between cases.
    record[26] = c.value;
    EXPECT_EQ(filter->passes(record.c_str()), c.passes) << c.filter << " on " << c.value;
  }
  // A character field, a compound condition, a function and a comparison are all refused as
  // filters.
  for (const char* refused : {"NAME", "OK .AND. OK", "DELETED()", "AMOUNT > 0"}) {
    std::string why;
    EXPECT_EQ(engine::FilterExpression::compile(refused, kFields, why), nullptr) << refused;
  }
}

}  // namespace
