#pragma once
// TrueInput: a yes/no field of one cell (nonzero = yes); shows "Y" or "N", edits
// it with editLogical.

#include "input/InputField.h"

class TrueInput : public InputField {
 public:
  explicit TrueInput(int32_t& value);
  void show() override;
  KeyCode edit() override;
  int check() override;

 private:
  int32_t* value;
};
