#pragma once
// IntInput: an integer field; shows plain decimal digits ("-" before a negative
// number), edits them with editInt.

#include "input/InputField.h"

class IntInput : public InputField {
 public:
  IntInput(int32_t& value, int width);
  void show() override;
  KeyCode edit() override;
  int check() override;

 private:
  int32_t* value;
};
