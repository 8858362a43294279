#pragma once
// InputHandler: a form, an ordered list of entry fields that the user moves
// through with the cursor and page keys. Enter, Down and PgDn go to the next
// field (after the last, the first); Up and PgUp to the previous (before the
// first, the last); a field whose check refuses its value is edited again.
// Any other key that ends a field's edit ends the form and is returned: since
// an edit ends only with Enter or a break key, that is a break key registered
// by the caller (Esc in this program). Every field keeps what was typed into
// it, whichever key ends the form.

#include <cstdint>

#include "core/KeyCode.h"
#include "core/LinkList.h"
#include "core/RWCString.h"
#include "input/InputField.h"

class InputHandler {
 public:
  // Every field the form creates gets these entry-area colours.
  InputHandler(int textColor, int backColor);
  InputHandler(const InputHandler&) = delete;
  InputHandler& operator=(const InputHandler&) = delete;
  // Destroys the fields, last first.
  ~InputHandler();

  // Create a field bound to `value`, labelled, placed at (col, row) of the
  // current window and coloured, append it to the form and return it (owned
  // by the form; the caller may move it with setPosition).
  InputField* addStrField(const char* label, RWCString& value, int col, int row, int width);
  InputField* addIntField(const char* label, int32_t& value, int col, int row, int width);

  // Shows every field, first to last.
  void showAll();
  // Shows all fields, then edits them from `start` (the first field when
  // none) until a key other than the navigation keys ends the form; returns
  // that key, or 0 at once when the form has no fields. While it runs, PgUp,
  // Up, PgDn and Down are break keys of theConsoleInput; they are removed
  // again (each the most recent registration) before it returns.
  KeyCode edit(InputField* start);

  // The field being edited; after edit, the field on which the form ended.
  InputField* currentField() const { return current; }
  InputField* firstField() const { return static_cast<InputField*>(fields.first()); }

 private:
  InputField* append(InputField* field, const char* label, int col, int row);
  InputField* nextField(InputField* field) const;
  InputField* previousField(InputField* field) const;

  uint8_t textColor;
  uint8_t backColor;
  LinkList fields;  // of InputField, in creation order; owned
  InputField* current = nullptr;
};
