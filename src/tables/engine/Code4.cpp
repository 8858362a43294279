#include "tables/engine/Code4.h"

#include <algorithm>
#include <cstdio>

#include "tables/engine/Table.h"

namespace {

// Without an installed reporter the report goes to standard output; the
// engine has no keyboard to wait on.
class StandardOutputReporter : public engine::ErrorReporter {
 public:
  void show(const std::string& report) override {
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
  }
  void waitForKey() override {}
};

}  // namespace

Code4::Code4() = default;

Code4::~Code4() { closeAll(); }

std::string Code4::reportText(int code, const std::vector<std::string>& details) {
  char number[32];
  std::snprintf(number, sizeof number, "%6d", code);
  std::string text = "\r\n\r\nError Number";
  text += number;
  text += "\r\n";
  text += engine::errorText(code);
  for (size_t i = 0; i < details.size() && i < 3; ++i) text += "\r\n" + details[i];
  text += "\r\nPress a key ...";
  return text;
}

int Code4::raise(const engine::EngineError& error) { return raise(error.code, error.details); }

int Code4::raise(int code, std::vector<std::string> details) {
  if (errorCode_ < 0) return -1;
  errorCode_ = code;
  static StandardOutputReporter standardOutput;
  engine::ErrorReporter& reporter = reporter_ ? *reporter_ : standardOutput;
  reporter.show(reportText(code, details));
  reporter.waitForKey();
  return -1;
}

int Code4::closeAll() {
  int result = 0;
  std::vector<std::shared_ptr<engine::Table>> tables;
  tables.swap(tables_);
  for (const auto& table : tables) {
    engine::EngineError error;
    if (!table->close(error) && result == 0) {
      raise(error);
      result = error.code;
    }
  }
  return result;
}

void Code4::registerTable(const std::shared_ptr<engine::Table>& table) { tables_.push_back(table); }

void Code4::unregisterTable(const engine::Table* table) {
  tables_.erase(std::remove_if(tables_.begin(), tables_.end(),
                               [table](const std::shared_ptr<engine::Table>& t) { return t.get() == table; }),
                tables_.end());
}
