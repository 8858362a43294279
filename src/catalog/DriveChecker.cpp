#include "catalog/DriveChecker.h"

#include <optional>
#include <string>

#include "catalog/CatalogNames.h"
#include "catalog/CatalogueWriter.h"
#include "catalog/ChangerCommand.h"
#include "catalog/CheckAbort.h"
#include "catalog/DiscRegistry.h"
#include "catalog/RootListing.h"
#include "platform/File.h"
#include "platform/HostPath.h"
#include "screen/TextWin.h"

using namespace catalog;

DriveChecker::DriveChecker(DataFile& changerTable) : changerTable_(changerTable) {
  DataFile settings(kSettingsTable);
  if (settings.open() != 0) return;
  settingsRead_ = true;
  RWCString command;
  settings.field(kCommandField).getText(command);
  changerCommand_ = command;
  settings.close();
}

void DriveChecker::check() {
  theTextWin.newline().newline().write("Checking disk changers...");
  if (!settingsRead_) abortCheck(RWCString("cannot open ") + kSettingsTable);
  const std::optional<std::string> catalogueDirectory = hostPath(kCatalogueDirectory);
  if (catalogueDirectory) makeDirectory(*catalogueDirectory);
  CatalogueWriter::clearUnfinished();
  library_.open();
  while (!changerTable_.eof()) {
    visitPosition();
    changerTable_.skip(1);
  }
}

void DriveChecker::visitPosition() {
  char driveLetter = 0;
  int discNumber = 0;
  changerTable_.field(kDriveLetterField).getChar(driveLetter);
  changerTable_.field(kDiscNumberField).getInt(discNumber);
  theTextWin.newline().write("Checking drive ").write(driveLetter).write(':');
  if (discNumber > 0) theTextWin.write(" Disk ").write(static_cast<int32_t>(discNumber));

  const RWCString listing = listDrive(driveLetter, discNumber);
  const RWCString name = DiscRegistry(locale).identify(listing);
  changerTable_.field(kCatalogueNameField).putText(name);
  const RWCString path = cataloguePath(name);
  if (fileExists(path.data())) {
    theTextWin.write(" - verified.");
    library_.discVerified(name, driveLetter, discNumber);
  } else {
    CatalogueWriter writer(locale);
    writer.setObserver(library_.startDisc(name));
    writer.catalogueDisc(path, driveLetter);
    library_.finishDisc(driveLetter, discNumber);
  }
}

RWCString DriveChecker::listDrive(char driveLetter, int discNumber) {
  if (discNumber > 0) switchDisc(driveLetter, discNumber);
  return rootListing(driveLetter, locale);
}

void DriveChecker::switchDisc(char driveLetter, int discNumber) {
  // Only a letter reaches the command line: the field is outside input.
  if (!isDriveLetter(driveLetter) || changerCommand_.isNull()) return;
  runCommandKeepingScreen(*this, fillChangerTemplate(changerCommand_, driveLetter, discNumber, locale));
}
