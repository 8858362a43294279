#pragma once
// DriveChecker: the unattended check. For every record of the changer table,
// in record order, it brings the disc into the drive (running the changer
// command for a changer slot), identifies the disc by its root listing,
// registers it when it is new, writes its catalogue name into the record's
// NDXFILE, and has the disc catalogued unless its catalogue exists. Progress
// goes line by line to theTextWin; the check reads no key.
//
//   (two empty lines)
//   Checking disk changers...
//   Checking drive E:
//   Indexing E:\ (the root)
//   Indexing E:\DOCS\ (a directory below it)
//   Checking drive F: Disk 2 - verified.
//
// The changer table is shared with its owner, which opened it and closes it.

#include "catalog/CheckLibrary.h"
#include "core/RWCString.h"
#include "screen/BaseLib.h"
#include "tables/DataFile.h"

class DriveChecker : public BaseLib {
 public:
  // Shares the open changer table and reads the changer command template
  // (XDISK_CMD of the settings table's first record, blanks stripped at both
  // ends). A settings table that cannot be opened is reported by check().
  explicit DriveChecker(DataFile& changerTable);

  // Runs the check once, from the changer table's current record (its first)
  // to its end, converting file times in the data directory's own zone
  // (DataTimeZone.h). Ends the run with the run-abort KeepOutput, after a
  // message, when that zone is unknown here, when a control table cannot be
  // opened or read or HIGHNDX is not a number from 0 to 999999 (no table
  // changed), when a drive's root cannot be read
  // ("Aborting: cannot read E:\: " + the system's reason), when a catalogue
  // cannot be created or written, and on a stop signal between positions
  // or during a scan; a stop signal adds the last line
  // "Interrupted: the check was stopped before its end.".
  void check();

  const RWCString& changerCommand() const { return changerCommand_; }

 private:
  void visitPosition();
  // The root listing of the drive, after switching the disc for a changer slot.
  RWCString listDrive(char driveLetter, int discNumber);
  // Runs the changer command for the slot; nothing for a drive letter outside
  // A to Z or an empty template.
  void switchDisc(char driveLetter, int discNumber);

  DataFile changerTable_;
  RWCString changerCommand_;
  bool settingsRead_ = false;
  catalog::CheckLibrary library_;
};
