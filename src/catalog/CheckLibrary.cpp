#include "catalog/CheckLibrary.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "catalog/CatalogueImport.h"
#include "library/LibrarySchema.h"
#include "platform/DriveSource.h"
#include "platform/HostPath.h"
#include "screen/TextWin.h"

namespace catalog {

CheckLibrary::~CheckLibrary() {
  recorder_.reset();
  waitForTidying();
  // A mirror that cannot be written is no failure of the check: the
  // searches read the library instead.
  if (library_.isOpen()) library_.writeNameMirror();
}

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
    // A layout before 5 has its packs and name index built again from its
    // rows; layout 5's lists only move to their new keys (LibraryUpgrade.h).
    report(RWCString("Library ") + library::kLibraryFileName + " was of an earlier layout: upgraded" +
           (opened.upgradedFrom < 5 ? ", its name index built again" : ""));
  }
  if (!opened.ok) {
    report(RWCString("Library ") + library::kLibraryFileName + " cannot be written (" +
           opened.problem.c_str() + "): checking without it");
    return;
  }
  CatalogueImport(library_).importMissing();
}

void CheckLibrary::waitForTidying() { tidying_.reset(); }

ScanObserver* CheckLibrary::startDisc(const RWCString& name) {
  recorder_.reset();
  waitForTidying();
  if (!library_.isOpen()) return nullptr;
  discName_ = name;
  try {
    recorder_ = std::make_unique<LibraryScanRecorder>(library_, name.data());
  } catch (const std::system_error& error) {
    // No thread to be had: the catalogue is written all the same.
    leaveOut(error.what());
    return nullptr;
  }
  return recorder_.get();
}

void CheckLibrary::finishDisc(char driveLetter, int discNumber) {
  if (!recorder_) return;
  const bool recorded = recorder_->commit(library::DiscPlace{std::string(1, driveLetter), discNumber}, true,
                                          lastDriveLabel(driveLetter));
  if (recorded) {
    tidying_ = std::move(recorder_);
    return;
  }
  const std::string problem = recorder_->problem();
  recorder_.reset();
  leaveOut(problem);
}

void CheckLibrary::leaveOut(const std::string& problem) {
  // The catalogue is written anew: rows the disc had from before would
  // stand for it as complete. Without them the next check imports the new
  // catalogue.
  RWCString line = RWCString("Library: cannot record ") + discName_;
  if (!problem.empty()) line += RWCString(": ") + problem.c_str();
  if (!library_.removeDisc(discName_.data())) line += "; its earlier rows are kept";
  report(line);
}

void CheckLibrary::discVerified(const RWCString& name, char driveLetter, int discNumber) {
  waitForTidying();
  if (library_.isOpen())
    library_.markSeen(name.data(), std::string(1, driveLetter), discNumber, lastDriveLabel(driveLetter));
}

}  // namespace catalog
