#pragma once
// DoubleInput: a real-number field; shows the number with `decimals` decimals (with
// 0, up to six and no trailing zeros), edits it with editReal.

#include "input/InputField.h"

class DoubleInput : public InputField {
 public:
  DoubleInput(double& value, int width, int decimals);
  void show() override;
  KeyCode edit() override;
  int check() override;

 private:
  double* value;
  int decimals;
};
