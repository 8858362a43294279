#pragma once
// InputField: a label and a value on one line of the current window, bound to
// a variable of the caller, edited in place through theConsoleInput.
//
// Layout: the label (its text plus one blank) at (col, row) in the colours
// current when it is shown; the entry area of `width` cells right after it, in
// the field's own colours when it has them (setColors), else in the colours
// current at the call. A value longer than the width is written whole.
//
// The field refers to the caller's variable for its whole life: the variable
// must outlive it.

#include "console/BaseLib.h"
#include "core/KeyCode.h"
#include "core/LinkList.h"
#include "core/RWCString.h"

class InputField : public l4link_st, public BaseLib {
 public:
  // A check hook takes a pointer to the field's variable; 0 accepts the value.
  using StrCheck = int (*)(RWCString*);
  using IntCheck = int (*)(int32_t*);
  using RealCheck = int (*)(double*);
  using LogicalCheck = int (*)(int32_t*);

  explicit InputField(int width);
  InputField(const InputField&) = delete;
  InputField& operator=(const InputField&) = delete;
  virtual ~InputField() = default;

  // Writes the label and the value (entry area in the field's colours);
  // leaves window and colours as they were, the cursor at the entry area.
  virtual void show() = 0;
  // Edits the value in place; returns the key that ended the edit (Enter or
  // a break key). The variable holds the edited value afterwards.
  virtual KeyCode edit() = 0;
  // The hook's verdict on the variable (0 when no hook is set): 0 accepts.
  virtual int check() = 0;

  // label := text + " " (an empty text gives one blank).
  void setLabel(const char* text);
  void setPosition(int column, int line);
  // The entry area's colours, each cut to 8 bits.
  void setColors(int text, int back);
  // Cursor to (col, row); writes the label in the current colours.
  void showLabel();
  // Saves the console state; with colours of its own, paints the entry area
  // in them; leaves the cursor at the start of the entry area.
  void openField();

  const RWCString& getLabel() const { return label; }
  int getWidth() const { return width; }
  int16_t getCol() const { return col; }
  int16_t getRow() const { return row; }

  StrCheck strCheck = nullptr;
  IntCheck intCheck = nullptr;
  RealCheck realCheck = nullptr;
  LogicalCheck logicalCheck = nullptr;

 protected:
  RWCString label = " ";
  int width;
  int16_t col = 0;
  int16_t row = 0;
  int textColor = -1;  // -1: no colours of its own
  int backColor = -1;
};
