#pragma once
// Code4: the table engine context. It holds the two settings the program
// changes, the current error code and the tables opened through it, and it
// shows the error report through the installed ErrorReporter.
//
// Error convention: an error sets a negative code and shows the report
//   "\r\n\r\nError Number" + code right-aligned in 6 columns + "\r\n" + text
//   + ("\r\n" + detail) for up to three details + "\r\nPress a key ..."
// then waits for a key (through the installed reporter; without one, the
// report without the prompt goes to standard error). While the code is negative every table operation fails
// at once with -1; only clearError() resets it. A file that cannot be opened
// with the open-failure report turned off sets the positive code 70 without a
// report; the next open or create starts again from 0.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileStore.h"
#include "tables/engine/ErrorReporter.h"
#include "tables/engine/Today.h"
#include "tables/error/EngineError.h"

namespace engine {
class Table;
}

class Code4 {
 public:
  Code4();
  // Shuts the context down: closes every table still open (changed records
  // are written first).
  virtual ~Code4();
  Code4(const Code4&) = delete;
  Code4& operator=(const Code4&) = delete;

  // Settings. Both are on after construction.
  // On: a table file that cannot be opened is an error (-70, with report).
  // Off: it sets the code 70, no report.
  void setReportOpenFailure(bool on) { reportOpenFailure_ = on; }
  bool reportOpenFailure() const { return reportOpenFailure_; }
  // On: create refuses to replace an existing file (-20, with report).
  // Off: create replaces it.
  void setRefuseOverwrite(bool on) { refuseOverwrite_ = on; }
  bool refuseOverwrite() const { return refuseOverwrite_; }
  // The clock that dates the headers of tables opened or created from now
  // on: the local clock after construction.
  void setToday(engine::Today today) { today_ = std::move(today); }
  const engine::Today& today() const { return today_; }
  // Where tables opened or created from now on find their files: this
  // machine's files (hostFileStore) after construction; another store, such
  // as one in memory, must outlive those tables.
  void setFiles(FileStore& files) { files_ = &files; }
  FileStore& files() const { return *files_; }

  // The current error code: 0, the positive 70, or a negative engine code.
  int errorCode() const { return errorCode_; }
  void clearError() {
    errorCode_ = 0;
    systemError_ = 0;
  }
  // The system's error number behind the error raised last, 0 when it had
  // none (a damaged file, for instance). Reset with the code.
  int systemError() const { return systemError_; }

  // Reports name the table `name` and its memo and index files as the table
  // `shown` and its files: a table written under a temporary name is
  // reported under the name it is meant to have. Until forgetShownName.
  void showNameAs(const std::string& name, const std::string& shown);
  void forgetShownName(const std::string& name);

  // Installs the reporter (not owned; null restores the default, which writes
  // the report without its key prompt to standard error and waits for nothing).
  void setReporter(engine::ErrorReporter* reporter) { reporter_ = reporter; }
  engine::ErrorReporter* reporter() const { return reporter_; }

  // Raises an error: the code is set and the report shown. Sets nothing when
  // the code is already negative (the first error is the one reported).
  // Returns -1, the result of a failed operation.
  int raise(const engine::EngineError& error);
  int raise(int code, std::vector<std::string> details);

  // Closes every table still open, writing changed records. Returns 0, or the
  // negative code of the first failure.
  int closeAll();

  // The report text for a code and its details, ending in the key prompt.
  static std::string reportText(int code, const std::vector<std::string>& details);
  // The same without the key prompt.
  static std::string reportLines(int code, const std::vector<std::string>& details);

  // Used by the table handles.
  void registerTable(const std::shared_ptr<engine::Table>& table);
  void unregisterTable(const engine::Table* table);
  void setErrorCode(int code) { errorCode_ = code; }

 private:
  int raise(int code, std::vector<std::string> details, int systemError);

  bool reportOpenFailure_ = true;
  bool refuseOverwrite_ = true;
  int errorCode_ = 0;
  int systemError_ = 0;
  std::vector<std::pair<std::string, std::string>> shownNames_;  // (name, shown), normalised
  engine::ErrorReporter* reporter_ = nullptr;
  engine::Today today_ = localToday;
  FileStore* files_ = &hostFileStore();
  std::vector<std::shared_ptr<engine::Table>> tables_;
};
