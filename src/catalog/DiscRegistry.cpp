#include "catalog/DiscRegistry.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/CatalogNames.h"
#include "catalog/CheckAbort.h"
#include "catalog/ListingSums.h"
#include "core/UpperCase.h"
#include "platform/File.h"
#include "tables/DataFileHandler.h"

namespace catalog {

namespace {

// "cannot read CTL\_CDNDX.DBF", with the system's reason of the engine's
// last error when it has one.
RWCString tableFailure(const char* what, const char* table) {
  RWCString reason = RWCString(what) + " " + table;
  if (const int systemError = theDataFileHandler.systemError()) {
    reason += ": ";
    reason += systemErrorText(systemError).c_str();
  }
  return reason;
}

// Ends the check when the engine has failed on `table` since the last check
// of this kind (every later table operation would fail at once).
void stopOnEngineError(const char* what, const char* table) {
  if (theDataFileHandler.errorCode() < 0) abortCheck(tableFailure(what, table));
}

std::string upperCased(const RWCString& text) { return core::upperCased(text.view()); }

// True when the stored number is a plain decimal number between blanks: an
// optional minus sign, then digits. Letters, an empty field and asterisks
// are no number.
bool isPlainNumber(const char* text) {
  const char* c = text;
  while (*c == ' ') ++c;
  if (*c == '-') ++c;
  const char* digits = c;
  while (*c >= '0' && *c <= '9') ++c;
  if (c == digits) return false;
  while (*c == ' ') ++c;
  return *c == 0;
}

}  // namespace

RWCString DiscRegistry::identify(const RWCString& listing) {
  DataFile discs(kDiscTable);
  if (discs.open() != 0) abortCheck(tableFailure("cannot open", kDiscTable));
  std::optional<RWCString> name = findBySums(discs, listing);
  // A damaged record or memo ends the search early: the disc may be
  // registered further on.
  stopOnEngineError("cannot read", kDiscTable);
  if (!name) name = registerDisc(discs, listing);
  if (discs.close() != 0) abortCheck(tableFailure("cannot write", kDiscTable));
  return *name;
}

std::optional<RWCString> DiscRegistry::find(DataFile& discs, const RWCString& listing) {
  MemoField rootListing;
  DataField catalogue;
  if (rootListing.init(discs, kRootListingField) != 0 || catalogue.init(discs, kCatalogueNameField) != 0) {
    return std::nullopt;
  }
  // The engine compares the memos on the files mapped into memory; each
  // record whose listing is equal is then read as a whole.
  while (discs.findMemo(kRootListingField, listing.data(), listing.length()) > 0) {
    RWCString name;
    catalogue.getText(name);
    // A name that is not a plain file name would lead the catalogue path
    // out of DISKINFO: such a record is no match.
    if (isPlainFileName(name)) return name;
    discs.skip(1);
  }
  return std::nullopt;
}

std::optional<RWCString> DiscRegistry::findBySums(DataFile& discs, const RWCString& listing) {
  const std::optional<std::vector<ListingSum>> sums = listingSums(discs);
  if (!sums) {
    discs.top();
    return find(discs, listing);
  }
  MemoField rootListing;
  DataField catalogue;
  if (rootListing.init(discs, kRootListingField) != 0 || catalogue.init(discs, kCatalogueNameField) != 0) {
    return std::nullopt;
  }
  const ListingSum wanted = listingSum(listing.view());
  for (size_t i = 0; i < sums->size(); ++i) {
    if (!((*sums)[i] == wanted)) continue;
    // A candidate: the memo itself decides.
    if (discs.go(static_cast<long>(i + 1)) != 0) return std::nullopt;
    const size_t length = rootListing.textLength();
    if (theDataFileHandler.errorCode() < 0) return std::nullopt;
    if (length != listing.length() || std::memcmp(rootListing.text(), listing.data(), length) != 0) continue;
    RWCString name;
    catalogue.getText(name);
    if (isPlainFileName(name)) return name;
  }
  return std::nullopt;
}

RWCString DiscRegistry::registerDisc(DataFile& discs, const RWCString& listing) {
  const RWCString name = catalogueName(takeCatalogueNumber(registeredNames(discs)), locale_);
  discs.appendStart(0);
  discs.field(kCatalogueNameField).putText(name);
  discs.memo(kRootListingField).putText(listing);
  if (discs.append() != 0) abortCheck(tableFailure("cannot write", kDiscTable));
  return name;
}

std::set<std::string> DiscRegistry::registeredNames(DataFile& discs) {
  std::set<std::string> names;
  DataField catalogue;
  if (catalogue.init(discs, kCatalogueNameField) != 0) return names;
  for (discs.top(); !discs.eof(); discs.skip(1)) {
    RWCString name;
    catalogue.getText(name);
    names.insert(upperCased(name));
  }
  stopOnEngineError("cannot read", kDiscTable);
  return names;
}

long DiscRegistry::takeCatalogueNumber(const std::set<std::string>& taken) {
  DataFile settings(kSettingsTable);
  if (settings.open() != 0) abortCheck(tableFailure("cannot open", kSettingsTable));
  if (settings.eof()) {
    settings.close();
    abortCheck(RWCString("no settings record in ") + kSettingsTable);
  }
  DataField& highNumber = settings.field(kHighNumberField);
  // Blanks, letters or asterisks would all read as 0 and reuse names.
  // A number raised past the field's width is stored as asterisks.
  const bool overflowed = std::strchr(highNumber.text(), '*') != nullptr;
  if (!overflowed && !isPlainNumber(highNumber.text())) {
    settings.close();
    abortCheck(RWCString("HIGHNDX of ") + kSettingsTable + " is not a number");
  }
  int stored = 0;
  highNumber.getInt(stored);
  // A name already registered or already on file (numbers given out by
  // hand, a settings table put back from an older copy) is never taken
  // again: the number moves past it.
  long number = stored;
  while (!overflowed && number >= 0 && number <= kHighestCatalogueNumber &&
         (taken.count(upperCased(catalogueName(number, locale_))) > 0 ||
          fileExists(cataloguePath(catalogueName(number, locale_)).data()))) {
    ++number;
  }
  if (overflowed || number < 0 || number > kHighestCatalogueNumber) {
    settings.close();
    abortCheck(RWCString("HIGHNDX of ") + kSettingsTable + " is outside 0 to 999999");
  }
  highNumber.putInt(static_cast<int>(number + 1));
  if (settings.close() != 0) abortCheck(tableFailure("cannot write", kSettingsTable));
  return number;
}

}  // namespace catalog
