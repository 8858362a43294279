#include "catalog/DriveChecker.h"

#include <optional>
#include <string>

#include "catalog/CatalogNames.h"
#include "catalog/CatalogueWriter.h"
#include "catalog/ChangerCommand.h"
#include "catalog/CheckAbort.h"
#include "catalog/DataTimeZone.h"
#include "catalog/DiscRegistry.h"
#include "catalog/RootListing.h"
#include "core/EndMode.h"
#include "platform/File.h"
#include "platform/HostPath.h"
#include "platform/Terminal.h"
#include "screen/TextWin.h"
#include "tables/DataFileHandler.h"

using namespace catalog;

namespace {

// The last line of a check that a stop signal (Ctrl-C, kill, hang-up) ended.
constexpr const char* kInterruptedLine = "Interrupted: the check was stopped before its end.";

}  // namespace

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
  const RWCString zoneProblem = keepDataTimeZone();
  if (!zoneProblem.isNull()) abortCheck(zoneProblem);
  const std::optional<std::string> catalogueDirectory = hostPath(kCatalogueDirectory);
  if (catalogueDirectory) makeDirectory(*catalogueDirectory);
  CatalogueWriter::clearUnfinished();
  library_.open();
  try {
    while (!changerTable_.eof()) {
      if (stopRequested()) throw EndMode::KeepOutput;
      visitPosition();
      changerTable_.skip(1);
    }
    // A changer record that could not be written back ends the walk as if
    // the table had ended: say so rather than end as a finished check.
    if (theDataFileHandler.errorCode() < 0) {
      RWCString reason = RWCString("cannot write ") + kChangerTable;
      if (const int systemError = theDataFileHandler.systemError())
        reason += RWCString(": ") + systemErrorText(systemError).c_str();
      abortCheck(reason);
    }
  } catch (EndMode) {
    // A log must tell a run cut short by a signal from one that finished.
    if (stopRequested()) theTextWin.newline().write(kInterruptedLine);
    throw;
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
  int readError = 0;
  RWCString listing = rootListing(driveLetter, locale, &readError);
  // A partial listing would register the disc as a new one, or take it for
  // another disc.
  if (readError != 0) {
    abortCheck("cannot read " + RWCString(1, driveLetter) +
               ":\\: " + RWCString(systemErrorText(readError).c_str()));
  }
  return listing;
}

void DriveChecker::switchDisc(char driveLetter, int discNumber) {
  // Only a letter reaches the command line: the field is outside input.
  if (!isDriveLetter(driveLetter) || changerCommand_.isNull()) return;
  runCommandKeepingScreen(*this, fillChangerTemplate(changerCommand_, driveLetter, discNumber, locale));
}
