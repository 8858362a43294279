#include "tables/DataFileHandler.h"

#include "console/Console.h"
#include "core/InitOrder.h"
#include "input/ReadKey.h"

namespace {

bool shuttingDown = false;

// The engine's error report goes to the console at its cursor; the key wait
// is the program's one key wait. When the run is ending (the handler closes
// the last tables), a keyboard that is gone must not abort a second time.
class ConsoleReporter : public engine::ErrorReporter {
 public:
  void show(const std::string& report) override { writeText(report.c_str()); }
  void waitForKey() override {
    try {
      readKey();
    } catch (EndMode) {
      if (!shuttingDown) throw;
    }
  }
};

// Made on first use, inside the handler's constructor, so that it outlives
// the handler.
ConsoleReporter& consoleReporter() {
  static ConsoleReporter reporter;
  return reporter;
}

}  // namespace

DataFileHandler::DataFileHandler() {
  setReporter(&consoleReporter());
  setReportOpenFailure(false);
  setRefuseOverwrite(false);
}

DataFileHandler::~DataFileHandler() {
  shuttingDown = true;
  closeAll();
}

DataFileHandler theDataFileHandler QUENNET_INIT_DATAFILE_HANDLER;
