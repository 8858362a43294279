/*
 * Tests a two-field form driven by scripted keys. Enter, Down and PgDn move to the next field, Up
 * and PgUp to the one before, and both ends wrap around. The form's edit returns only on a break
 * key the caller registered, here Esc, and leaves the field it ended on as the current one. The
 * tests also check that the navigation keys are break keys only while the form runs, even when the
 * keyboard goes mid-form. They check what a single field paints with no form colours around it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenPicture.h"
#include "ScriptedKeys.h"
#include "input/ConsoleInput.h"
#include "input/InputHandler.h"
#include "input/StrInput.h"

namespace {

using Keys = std::vector<KeyCode>;

// The keys the form takes as its own while it edits; after each edit, none of them may still be
// registered as a break key.
constexpr KeyCode kNavigation[] = {kKeyPgUp, kKeyUp, kKeyPgDn, kKeyDown};

// A form of a text field "NAME" (row 3, width 5) and a number field "NUM"
// (row 4, width 3), white on blue, with Esc registered by the caller.
class InputHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetConsoleForTest();
    // Registered before any edit, so the form sees Esc as a foreign break key and returns it
    // rather than handling it; TearDown removes it again.
    theConsoleInput->addBreakKey(kKeyEsc, nullptr);
    name = form.addStrField("NAME", text, 2, 3, 5);
    num = form.addIntField("NUM", number, 2, 4, 3);
  }
  void TearDown() override { theConsoleInput->removeBreakKey(kKeyEsc); }

  RWCString text = "AB";
  int32_t number = 12;
  InputHandler form{15, 1};
  InputField* name = nullptr;
  InputField* num = nullptr;
};

struct FormCase {
  const char* name;
  Keys keys;
  bool startAtNumber;
  const char* text;
  int32_t number;
  bool endsOnNumber;
};

const FormCase kFormCases[] = {
    {"Enter wraps from the last field to the first",
     {'X', kKeyEnter, '7', kKeyEnter, 'Y', kKeyEsc},
     false,
     "Y",
     7,
     false},
    {"Down and PgDn go forward", {kKeyDown, '5', kKeyPgDn, 'Z', kKeyEsc}, false, "Z", 5, false},
    {"Up on the first field goes to the last", {kKeyUp, '9', kKeyEsc}, false, "AB", 9, true},
    {"PgUp goes back", {kKeyEnter, kKeyPgUp, 'Q', kKeyEsc}, false, "Q", 12, false},
    {"a form started at a field edits it first", {'4', kKeyEsc}, true, "AB", 4, true},
};

TEST_F(InputHandlerTest, NavigatesAndEndsOnlyOnAForeignBreakKey) {
  // One form is reused for every case, so its values are reset each time; the current field is
  // not, which is why each case's ending field is checked.
  for (const FormCase& c : kFormCases) {
    SCOPED_TRACE(c.name);
    // "AB" and 12 are the values each case expects back when its keys never touch that field.
    text = "AB";
    number = 12;
    ScriptedKeys keys(c.keys);
    // Passing nullptr starts on the first field, NAME; passing num starts on NUM.
    EXPECT_EQ(form.edit(c.startAtNumber ? num : nullptr), kKeyEsc);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(form.currentField(), c.endsOnNumber ? num : name);
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

TEST_F(InputHandlerTest, NavigationKeysGoAfterTheFormWhileEscStays) {
  {
    ScriptedKeys keys({kKeyEsc});
    form.edit(nullptr);
  }
  for (KeyCode key : kNavigation) EXPECT_EQ(theConsoleInput->isBreakKey(key), 0) << key;
  EXPECT_EQ(theConsoleInput->isBreakKey(kKeyEsc), 1);
  // Also when the keyboard goes in the middle of the form.
  {
    ScriptedKeys keys({kKeyDown});
    // The script runs out after Down, so the form has moved to NUM when reading fails and the
    // run-abort escapes edit.
    EXPECT_THROW(form.edit(nullptr), EndMode);
  }
  for (KeyCode key : kNavigation) EXPECT_EQ(theConsoleInput->isBreakKey(key), 0) << key;
}

TEST_F(InputHandlerTest, ShowsLabelsAndEntryAreasInTheFormColours) {
  setTextAttr(0x07);
  ScriptedKeys keys({kKeyEsc});
  form.edit(nullptr);
  // Each label is written in the attribute set beforehand and followed by one blank; the entry
  // area starts right after it and is its field's width: NAME's five cells from column 7, NUM's
  // three from column 6, then 07 again at column 9.
  EXPECT_EQ(picture(2, 3, 11, 4), "NAME AB   \nNUM 12    \n");
  EXPECT_EQ(attributePicture(2, 3, 11, 3), "07070707071F1F1F1F1F\n");
  EXPECT_EQ(attributePicture(2, 4, 9, 4), "070707071F1F1F07\n");
}

TEST_F(InputHandlerTest, RefusedValueIsEditedAgain) {
  // A nonzero result refuses the value. Here 500 is refused, so NUM stays current and the next key
  // replaces the value with 4 before Enter wraps back to NAME.
  num->intCheck = [](int32_t* value) { return *value > 100 ? 1 : 0; };
  ScriptedKeys keys({kKeyEnter, '5', '0', '0', kKeyEnter, '4', kKeyEnter, kKeyEsc});
  form.edit(nullptr);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(form.currentField(), name);
}

TEST(InputHandlerEmptyTest, FormWithoutFieldsReturnsZeroAtOnce) {
  InputHandler form(15, 1);
  ScriptedKeys keys({'x'});
  // No key is read at all: the scripted 'x' is left unconsumed.
  EXPECT_EQ(form.edit(nullptr), 0);
  EXPECT_EQ(keys.remaining(), 1u);
  for (KeyCode key : kNavigation) EXPECT_EQ(theConsoleInput->isBreakKey(key), 0) << key;
}

TEST(InputFieldTest, FieldWithoutColoursAndEmptyLabel) {
  resetConsoleForTest();
  setTextAttr(0x4E);
  RWCString value("OLD");
  StrInput field(value, 4);
  field.setLabel("");
  field.setPosition(5, 2);
  ScriptedKeys keys({'n', kKeyEnter});
  field.show();
  EXPECT_EQ(field.edit(), kKeyEnter);
  EXPECT_EQ(value, "n");
  EXPECT_EQ(picture(5, 2, 10, 2), " n    \n");
  // Only the cells written have the colours current at the call: no area is painted.
  EXPECT_EQ(attributePicture(5, 2, 9, 2), "4E4E4E4E07\n");
}

}  // namespace
