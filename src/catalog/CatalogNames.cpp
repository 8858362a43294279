#include "catalog/CatalogNames.h"

namespace catalog {

RWCString catalogueName(long number, const RWLocaleSnapshot& locale) {
  RWCString digits = locale.asString(number);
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
  return path.insert(slash == RWCString::kNotFound ? 0 : slash + 1, "~");
}

RWCString indexPathOf(const RWCString& tablePath) {
  const size_t slash = tablePath.view().rfind('\\');
  const size_t dot = tablePath.view().rfind('.');
  const bool hasExtension = dot != RWCString::kNotFound && (slash == RWCString::kNotFound || dot > slash);
  RWCString path = hasExtension ? tablePath.substr(0, dot) : tablePath;
  return path + ".CDX";
}

}  // namespace catalog
