/*
 * Runs a form: fields are created and appended in order, each given the form's colours, then edit
 * shows them all and loops over theConsoleInput's edits. It moves to the next or previous field
 * (wrapping at both ends) only when the current field's check returns 0. The navigation keys are
 * break keys only for the loop's duration. Any other ending key ends the loop and is returned.
 */
#include "input/InputHandler.h"

#include "input/ConsoleInput.h"
#include "input/IntInput.h"
#include "input/StrInput.h"

namespace {

// The keys a form moves with, in the order they are registered and removed.
constexpr KeyCode kNavigationKeys[] = {kKeyPgUp, kKeyUp, kKeyPgDn, kKeyDown};

// Registers the navigation keys for the life of a form's run, so that they go
// again however the run ends.
class NavigationKeys {
 public:
  // Registered with no action, so the key only ends the field's edit and the loop decides what it
  // does.
  NavigationKeys() {
    for (KeyCode key : kNavigationKeys) theConsoleInput->addBreakKey(key, nullptr);
  }
  // Runs on every exit from edit, including an exception thrown out of a key wait, so the keys
  // never stay registered.
  ~NavigationKeys() {
    for (KeyCode key : kNavigationKeys) theConsoleInput->removeBreakKey(key);
  }
  NavigationKeys(const NavigationKeys&) = delete;
  NavigationKeys& operator=(const NavigationKeys&) = delete;
};

}  // namespace

InputHandler::InputHandler(int text, int back)
    : textColor(static_cast<uint8_t>(text)), backColor(static_cast<uint8_t>(back)) {}

InputHandler::~InputHandler() {
  while (l4link_st* link = fields.pop()) delete static_cast<InputField*>(link);
}

InputField* InputHandler::addStrField(const char* label, RWCString& value, int col, int row, int width) {
  return append(new StrInput(value, width), label, col, row);
}

InputField* InputHandler::addIntField(const char* label, int32_t& value, int col, int row, int width) {
  return append(new IntInput(value, width), label, col, row);
}

InputField* InputHandler::append(InputField* field, const char* label, int col, int row) {
  field->setLabel(label);
  field->setPosition(col, row);
  field->setColors(textColor, backColor);
  fields.addLast(field);
  return field;
}

void InputHandler::showAll() {
  for (l4link_st* link = fields.first(); link; link = fields.next(link))
    static_cast<InputField*>(link)->show();
}

KeyCode InputHandler::edit(InputField* start) {
  showAll();
  // Created after showAll, so the keys are break keys only while fields are edited.
  NavigationKeys navigation;
  current = start ? start : firstField();
  while (current) {
    const KeyCode key = current->edit();
    // A refused value leaves current as it is, so the same field is edited again on the next pass.
    if (key == kKeyEnter || key == kKeyDown || key == kKeyPgDn) {
      if (current->check() == 0) current = nextField(current);
    } else if (key == kKeyUp || key == kKeyPgUp) {
      if (current->check() == 0) current = previousField(current);
    } else {
      // current is left on this field, which currentField reports afterwards.
      return key;
    }
  }
  // Reached only when the form has no fields: with any field, nextField and previousField wrap
  // around and never give null.
  return 0;
}

InputField* InputHandler::nextField(InputField* field) const {
  // After the last of three fields there is no next link, so the first field follows.
  l4link_st* link = fields.next(field);
  return static_cast<InputField*>(link ? link : fields.first());
}

InputField* InputHandler::previousField(InputField* field) const {
  l4link_st* link = fields.prev(field);
  return static_cast<InputField*>(link ? link : fields.last());
}
