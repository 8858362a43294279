#include "catalog/CheckLibrary.h"

#include <optional>
#include <string>

#include "catalog/CatalogueImport.h"
#include "library/LibrarySchema.h"
#include "platform/DriveSource.h"
#include "platform/HostPath.h"
#include "screen/TextWin.h"

namespace catalog {

void CheckLibrary::report(const RWCString& text) { theTextWin.newline().write(text); }

void CheckLibrary::open() {
  const std::optional<std::string> host = hostPath(library::kLibraryFileName);
  if (!host) return;
  const library::Library::OpenResult opened = library_.openForWriting(*host);
  if (!opened.setAsideAs.empty()) {
    report(RWCString("Library ") + library::kLibraryFileName + " did not open: set aside as " +
           opened.setAsideAs.c_str() + ", rebuilt from the catalogues");
  }
  if (opened.upgradedFrom != 0) {
    report(RWCString("Library ") + library::kLibraryFileName +
           " was of an earlier layout: upgraded, its name index built again");
  }
  if (!opened.ok) {
    report(RWCString("Library ") + library::kLibraryFileName + " cannot be written (" +
           opened.problem.c_str() + "): checking without it");
    return;
  }
  CatalogueImport(library_).importMissing();
}

ScanObserver* CheckLibrary::startDisc(const RWCString& name) {
  scan_.reset();
  recorder_.reset();
  if (!library_.isOpen()) return nullptr;
  recorder_ = std::make_unique<library::DiscRecorder>(library_);
  discName_ = name;
  if (!recorder_->begin(name.data())) {
    recorder_.reset();
    report(RWCString("Library: cannot record ") + name);
    return nullptr;
  }
  scan_ = std::make_unique<LibraryScanRecorder>(*recorder_);
  return scan_.get();
}

void CheckLibrary::finishDisc(char driveLetter, int discNumber) {
  if (!recorder_) return;
  if (!recorder_->commit(library::DiscPlace{std::string(1, driveLetter), discNumber}, true,
                         lastDriveLabel(driveLetter)))
    report(RWCString("Library: cannot record ") + discName_);
  scan_.reset();
  recorder_.reset();
}

void CheckLibrary::discVerified(const RWCString& name, char driveLetter, int discNumber) {
  if (library_.isOpen())
    library_.markSeen(name.data(), std::string(1, driveLetter), discNumber, lastDriveLabel(driveLetter));
}

}  // namespace catalog
