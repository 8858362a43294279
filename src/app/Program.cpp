#include "app/Program.h"

#include <iostream>

#include "app/DataDirectoryLock.h"
#include "app/InfoRequest.h"
#include "app/ScreenFrame.h"
#include "catalog/DriveChecker.h"
#include "catalog/FirstRunSetup.h"
#include "core/RWCString.h"
#include "input/ReadKey.h"
#include "lists/DriveLister.h"
#include "screen/Console.h"
#include "screen/TextWin.h"
#include "screen/TitleBar.h"
#include "tables/DataFile.h"

namespace {

const char kChangerTable[] = "CTL\\_MDC.DBF";
const char kSettingsTable[] = "CTL\\_GSET.DBF";

bool isUnattended(int argc, char** argv) {
  RWCString first(argc > 1 ? argv[1] : "");
  return first.toUpper() == "/C";
}

void runUnattended(DataFile& changerTable) {
  setStopEndMode(EndMode::KeepOutput);
  // Before any table is opened: opening one may already repair it.
  lockDataDirectory(LockingRun::Check);
  // The changer table stays open until the table engine shuts down at exit.
  if (changerTable.open() == 0) {
    DriveChecker checker(changerTable);
    checker.check();
  }
  endScreen(EndMode::KeepOutput);
}

void runInteractive(DataFile& changerTable) {
  setStopEndMode(EndMode::ClearScreen);
  if (!fileExists(kSettingsTable) || !fileExists(kChangerTable)) {
    // Written through theTextWin, whose cursor the end of the run follows, so
    // that the shell continues below the message instead of over it.
    theTextWin.newline().write("Please run KORVETT.EXE to install Tamsel.");
    throw EndMode::KeepOutput;
  }
  lockDataDirectory(LockingRun::Editor);
  if (changerTable.open() != 0) {
    // Every step below needs the open table: say which one failed and stop.
    theTextWin.newline().write("Cannot open the changer table ").write(kChangerTable);
    throw EndMode::KeepOutput;
  }
  useAlternateScreen(true);
  drawTitleBar("Quennet");
  if (changerTable.recCount() == 0) firstRunSetup(changerTable);
  DriveLister lister(changerTable);
  lister.run();
  changerTable.close();
  endScreen(EndMode::ClearScreen);
}

}  // namespace

int quennetMain(int argc, char** argv) {
  const InfoRequest info = infoRequest(argc, argv);
  if (info != InfoRequest::None) {
    answerInfoRequest(info, std::cout);
    return 0;
  }
  try {
    setUpScreen();
    DataFile changerTable(kChangerTable);
    if (isUnattended(argc, argv)) {
      runUnattended(changerTable);
    } else {
      runInteractive(changerTable);
    }
  } catch (EndMode mode) {
    endScreen(mode);
  }
  return 0;
}
