#include "catalog/DiscRegistry.h"

#include <cstring>

#include "catalog/CatalogNames.h"
#include "catalog/CheckAbort.h"

namespace catalog {

RWCString DiscRegistry::identify(const RWCString& listing) {
  DataFile discs(kDiscTable);
  if (discs.open() != 0) abortCheck(RWCString("cannot open ") + kDiscTable);
  std::optional<RWCString> name = find(discs, listing);
  if (!name) name = registerDisc(discs, listing);
  discs.close();
  return *name;
}

std::optional<RWCString> DiscRegistry::find(DataFile& discs, const RWCString& listing) {
  // Accessors of their own, bound once: the table's shared ones would be
  // looked up by name again for every record.
  MemoField rootListing;
  DataField catalogue;
  if (rootListing.init(discs, kRootListingField) != 0 || catalogue.init(discs, kCatalogueNameField) != 0) {
    return std::nullopt;
  }
  for (; !discs.eof(); discs.skip(1)) {
    if (rootListing.textLength() != listing.length()) continue;
    if (listing.length() > 0 && std::memcmp(rootListing.text(), listing.data(), listing.length()) != 0)
      continue;
    RWCString name;
    catalogue.getText(name);
    // A name that is not a plain file name would lead the catalogue path
    // out of DISKINFO: such a record is no match.
    if (isPlainFileName(name)) return name;
  }
  return std::nullopt;
}

RWCString DiscRegistry::registerDisc(DataFile& discs, const RWCString& listing) {
  const RWCString name = catalogueName(takeCatalogueNumber(), locale_);
  discs.appendStart(0);
  discs.field(kCatalogueNameField).putText(name);
  discs.memo(kRootListingField).putText(listing);
  discs.append();
  return name;
}

long DiscRegistry::takeCatalogueNumber() {
  DataFile settings(kSettingsTable);
  if (settings.open() != 0) abortCheck(RWCString("cannot open ") + kSettingsTable);
  if (settings.eof()) {
    settings.close();
    abortCheck(RWCString("no settings record in ") + kSettingsTable);
  }
  int number = 0;
  DataField& highNumber = settings.field(kHighNumberField);
  highNumber.getInt(number);
  // A number that overflowed its field (raised past 999999 in a field of six
  // digits) is stored as asterisks, which read as 0.
  const bool overflowed = std::strchr(highNumber.text(), '*') != nullptr;
  if (overflowed || number < 0 || number > kHighestCatalogueNumber) {
    settings.close();
    abortCheck(RWCString("HIGHNDX of ") + kSettingsTable + " is outside 0 to 999999");
  }
  highNumber.putInt(number + 1);
  settings.close();
  return number;
}

}  // namespace catalog
