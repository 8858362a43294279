#pragma once
// Table names as the program passes them ("CTL\_MDC.DBF"): the file name part
// (after the last "\" or "/") is upper-cased and gets ".DBF" when it has no
// extension. Directories keep their case, as the host's file system may care.
// The memo and index files share the table's name with their own extension.

#include <string>

namespace engine {

std::string tableFileName(const std::string& name);
// `tableName` with its extension replaced (".FPT", ".CDX").
std::string siblingFileName(const std::string& tableName, const char* extension);

}  // namespace engine
