#pragma once
// ErrorReporter: where the engine context shows its error report. The engine
// knows no screen and no keyboard; the program installs a reporter that writes
// the report where its messages go and waits for a key. Tests install one that
// records the reports.

#include <string>

namespace engine {

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  // Shows the whole report text (CR LF line breaks, as built by Code4).
  virtual void show(const std::string& report) = 0;
  // Waits until the user has read the report (a key press).
  virtual void waitForKey() = 0;
};

}  // namespace engine
