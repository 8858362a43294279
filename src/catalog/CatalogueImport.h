#pragma once
// CatalogueImport: fills the library from catalogue tables, for the discs
// registered in CTL\_CDNDX.DBF whose catalogue exists but which the library
// lacks (catalogued before the library existed, by another program, or after
// the library was lost). Such rows carry only what a catalogue holds: names
// cut to 12 characters, paths to 45, no size of 100 MB or more (NULL), the
// date without a time (local midnight). Their disc row says complete = 0.
// Directory rows are made from the paths. The catalogues are only read.

#include <set>
#include <string>

#include "core/RWCString.h"
#include "library/Library.h"

namespace catalog {

class CatalogueImport {
 public:
  explicit CatalogueImport(library::Library& library) : library_(library) {}

  // Imports every such catalogue, each as one transaction; the number
  // imported. A catalogue that cannot be read is left out.
  int importMissing();
  // Imports the catalogue `name` ("CD000041.DBF"); false when it cannot be
  // read or the library cannot be written.
  bool importCatalogue(const RWCString& name);

 private:
  library::Library& library_;
};

// Code page 437 text as UTF-8.
std::string cp437ToUtf8(const RWCString& text);
// A stored catalogue path ("\", "\DOCS\IMAGES\") as a library path ("/",
// "/DOCS/IMAGES"); a path cut at its width keeps what is left.
std::string libraryPathOf(const RWCString& storedPath);

}  // namespace catalog
