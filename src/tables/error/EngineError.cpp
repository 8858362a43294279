/*
 * Maps each engine error code to the text shown in the error report. Every path returns a string
 * literal, so callers always get readable text.
 */
#include "tables/error/EngineError.h"

namespace engine {

const char* errorText(int code) {
  switch (code) {
    case kNoError:
      return "No Error";
    case kErrCreate:
      return "Creating File";
    case kErrRead:
      return "Reading File";
    case kErrWrite:
      return "Writing File";
    case kErrData:
      return "File is not a Data File";
    case kErrFieldName:
      return "Unrecognized Field Name";
    case kErrIndex:
      return "Index File is Damaged";
    case kErrMemo:
      return "Memo File is Damaged";
    case kErrExpression:
      return "Unsupported Key Expression";
    case kErrInfo:
      return "Unexpected Information";
    case kErrMemory:
      return "Out of Memory";
    // Any value outside the named codes, positive numbers included, lands here.
    default:
      return "Unknown Error";
  }
}

}  // namespace engine
