#pragma once
// EngineError: what went wrong inside the table engine, for the context's
// error report: a negative code, its text, and up to three detail lines
// ("File Name:" and the name, what was wrong). Code 0 means no error.

#include <string>
#include <vector>

#include "platform/File.h"

namespace engine {

enum ErrorCode : int {
  kNoError = 0,
  kErrCreate = -20,       // "Creating File"
  kErrRead = -70,         // "Reading File"
  kErrWrite = -80,        // "Writing File"
  kErrData = -200,        // "File is not a Data File"
  kErrFieldName = -210,   // "Unrecognized Field Name"
  kErrIndex = -310,       // "Index File is Damaged"
  kErrMemo = -340,        // "Memo File is Damaged"
  kErrExpression = -400,  // "Unsupported Key Expression"
  kErrInfo = -910,        // "Unexpected Information"
  kErrMemory = -920,      // "Out of Memory"
};

struct EngineError {
  int code = kNoError;
  std::vector<std::string> details;  // at most three lines
  int systemError = 0;               // the system's error number behind it, 0 when none

  bool failed() const { return code != kNoError; }
  // Records the first error only: later failures are consequences of it.
  void set(int errorCode, std::vector<std::string> detailLines, int systemErrorNumber = 0) {
    if (code != kNoError) return;
    code = errorCode;
    details = std::move(detailLines);
    if (details.size() > 3) details.resize(3);
    systemError = systemErrorNumber;
  }
};

// `what` followed by the system's reason in words when there is one:
// "records cannot be written: No space left on device".
inline std::string withReason(const std::string& what, int systemErrorNumber) {
  return systemErrorNumber == 0 ? what : what + ": " + systemErrorText(systemErrorNumber);
}

// The text shown for a code ("Creating File", ...).
const char* errorText(int code);

}  // namespace engine
