#pragma once
// StrInput: a text field; shows the text, edits it with editString.

#include "input/InputField.h"

class StrInput : public InputField {
 public:
  StrInput(RWCString& value, int width);
  void show() override;
  KeyCode edit() override;
  int check() override;

 private:
  RWCString* value;
};
