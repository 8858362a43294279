#include "lists/DriveLister.h"

#include "input/ConsoleInput.h"
#include "screen/Console.h"

namespace {

constexpr int kListLeft = 5, kListTop = 3, kListWidth = 25, kListRows = 12;
constexpr int kFormText = 4, kFormBack = 7;  // red on light grey
constexpr int kMarkColor = 4;                // red
constexpr int kDriveWidth = 1, kDiscWidth = 3;
constexpr char kDriveField[] = "DRIVELTR";
constexpr char kDiscField[] = "DISKNUM";

}  // namespace

DriveLister::DriveLister(DataFile& changerTable)
    : DataLister(changerTable, kListLeft, kListTop, kListWidth, kListRows), form(kFormText, kFormBack) {
  box.setTitle("Disk Changer Config");
  prompt.add("A", "dd");
  prompt.add("E", "dit");
  prompt.add("D", "elete");
  theConsoleInput->addBreakKey(kKeyEsc, nullptr);
  driveField = form.addStrField("", driveLetter, boxLeft + 2, boxTop + 3, kDriveWidth);
  discField = form.addIntField("", discNumber, boxLeft + 2, boxTop + 3, kDiscWidth);
}

int DriveLister::handleKey(int key) {
  switch (key) {
    case kKeyEsc:
      file.pack();
      return 1;
    case 'A':
    case 'a':
      addPosition();
      break;
    case 'E':
    case 'e':
      editPosition();
      break;
    case 'D':
    case 'd':
      toggleMark();
      break;
    default:
      break;
  }
  return 0;
}

void DriveLister::drawRecord() {
  if (file.deleted()) {
    setTextColor(kMarkColor);
    writeText("D ");
    setTextColor(textColor);
  } else {
    writeText("  ");
  }
  writeText(file.field(kDriveField).text());
  writeText(" ");
  writeText(file.field(kDiscField).text());
}

void DriveLister::addPosition() {
  file.appendBlank();
  end();
  editPosition();
}

void DriveLister::editPosition() {
  file.go(currentRec);
  file.field(kDriveField).getText(driveLetter);
  file.field(kDiscField).getInt(discNumber);
  // The one-blank labels put the entry areas where drawRecord writes the
  // drive letter (boxLeft + 3) and the disc number (boxLeft + 5 to 7).
  driveField->setPosition(boxLeft + 2, currentLine());
  discField->setPosition(boxLeft + 4, currentLine());
  form.edit(nullptr);
  // Whatever key ended the form, the typed values are kept.
  file.field(kDriveField).putText(driveLetter);
  file.field(kDiscField).putInt(discNumber);
  // On the file now: the editor may stay open for hours, and a kill or a
  // power cut must not take the position with it.
  file.flush();
  redrawCurrentLine();
}

void DriveLister::toggleMark() {
  file.go(currentRec);
  if (file.deleted()) {
    file.recall();
  } else {
    file.deleteRec();
  }
  file.flush();
  redrawCurrentLine();
}

void DriveLister::redrawCurrentLine() {
  moveCursor(boxLeft + 1, currentLine());
  drawRecord();
  drawMarker();
}
