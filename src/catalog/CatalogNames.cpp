/*
 * Builds catalogue file names and paths, and checks names read from tables before they are used as
 * paths.
 */
#include "catalog/CatalogNames.h"

#include "core/FileNames.h"

namespace catalog {

RWCString catalogueName(long number, const RWLocaleSnapshot& locale) {
  RWCString digits = locale.asString(number);
  // Pads to six digits: 41 formats as "41", gains four zeros and gives CD000041.DBF; a longer text
  // is not cut.
  if (digits.length() < 6) digits.prepend(6 - digits.length(), '0');
  return "CD" + digits + ".DBF";
}

bool isPlainFileName(const RWCString& name) {
  if (name.isNull() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.length(); ++i) {
    const char c = name[i];
    if (c == '\\' || c == '/' || c == ':' || c == '\0') return false;
  }
  return true;
}

RWCString cataloguePath(const RWCString& name) { return RWCString(kCatalogueDirectory) + "\\" + name; }

RWCString unfinishedPath(const RWCString& cataloguePath) {
  const size_t slash = cataloguePath.view().rfind('\\');
  RWCString path = cataloguePath;
  // With no backslash the "~" goes first: "CD000041.DBF" gives "~CD000041.DBF".
  return path.insert(slash == RWCString::kNotFound ? 0 : slash + 1, "~");
}

RWCString indexPathOf(const RWCString& tablePath) {
  // Catalogue paths are in the program's own form, where only "\\" ends a folder.
  return RWCString(core::replaceExtension(tablePath.view(), ".CDX", "\\"));
}

}  // namespace catalog
