/*
 * Derives a table's file names: the data file name with its last path part upper-cased and ".DBF"
 * added, and its memo and index names by swapping the extension.
 */
#include "tables/engine/TableName.h"

#include <cctype>

#include "core/FileNames.h"

namespace engine {

namespace {

size_t fileNameStart(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string tableFileName(const std::string& name) {
  std::string result = name;
  size_t start = fileNameStart(result);
  for (size_t i = start; i < result.size(); ++i)
    result[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(result[i])));
  // The dot search starts at the file name, so "data.v2/ctl" becomes "data.v2/CTL.DBF".
  if (result.find('.', start) == std::string::npos) result += ".DBF";
  return result;
}

std::string siblingFileName(const std::string& tableName, const char* extension) {
  return core::replaceExtension(tableName, extension);
}

}  // namespace engine
