#pragma once
// DriveLister: the changer configuration editor, a DataLister over the changer
// table "CTL\_MDC.DBF" with one line per disc position:
//
//   col 6  7  8  9  10..12
//       D  »  E     ␣␣3        deletion mark (red "D"), marker, drive letter,
//                              a blank, disc number right-aligned
//
// Keys besides the six list keys: A adds a position and opens it for editing,
// E edits the drive letter and disc number in place, D marks or unmarks the
// position for deletion, Esc removes the marked positions and leaves.

#include <cstdint>

#include "core/RWCString.h"
#include "input/InputHandler.h"
#include "lists/DataLister.h"

class DriveLister : public DataLister {
 public:
  // A list of 12 rows of 25 columns in the box (5,3)-(31,18) titled "Disk
  // Changer Config" with the key line "<A>dd, <E>dit, <D>elete", and a form of
  // two fields (drive letter, width 1; disc number, width 3) in red on light
  // grey. Registers Esc as a break key of theConsoleInput for the rest of the
  // run. Draws nothing. Requires the table open.
  explicit DriveLister(DataFile& changerTable);

  // Esc: packs the table (marked records are removed) and returns 1. A or a,
  // E or e, D or d: add, edit, mark or unmark; 0. Any other key: 0.
  int handleKey(int key) override;
  // The current record's line at the cursor: "D " in red or two blanks, the
  // stored drive letter, a blank, the stored disc number.
  void drawRecord() override;

 private:
  void addPosition();
  void editPosition();
  void toggleMark();
  // Rewrites the line under the marker and the marker on it.
  void redrawCurrentLine();
  int16_t currentLine() const { return static_cast<int16_t>(boxTop + 3 + cursorRow); }

  InputHandler form;
  RWCString driveLetter;
  int discNumber = 0;
  InputField* driveField = nullptr;  // the form's StrInput, width 1
  InputField* discField = nullptr;   // the form's IntInput, width 3
};
