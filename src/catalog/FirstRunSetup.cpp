/*
 * Runs the first-run changer dialog as one fixed sequence in a single MsgBox. askToGoOn writes the
 * introduction and may throw to end the run. askDriveLetter clears the box and waits for a drive
 * letter, and askDiscNumber writes its explanation below it. Only after both answers is one record
 * appended to the changer table. Each field's width comes from the changer layout's length for
 * that field. A thrown abort leaves the table untouched, and the box is hidden only when the
 * dialog completes.
 */
#include "catalog/FirstRunSetup.h"

#include "catalog/layout/TableLayouts.h"
#include "console/Console.h"
#include "core/EndMode.h"
#include "core/RWCString.h"
#include "core/RWLocaleSnapshot.h"
#include "input/IntInput.h"
#include "input/StrInput.h"
#include "screen/MsgBox.h"

namespace {

constexpr int kBoxLeft = 15, kBoxTop = 6, kBoxRight = 65, kBoxBottom = 16;
constexpr int kFieldText = 4, kFieldBack = 7;  // red on light grey
// Rows 9 and 14 lie inside the box's rows 6 to 16, so both fields sit within its frame at the same
// column.
constexpr int kFieldCol = 17, kDriveRow = 9, kDiscRow = 14;

const char* const kIntroduction[] = {
    " If you do not wish to index CDROMs at this",
    " time, you should abort now.",
    " If you have multi-disk changers, you",
    " should define each disk using this program",
    " before using Tamsel.",
    " Add disk now (Y/N)? ",
};

const char* const kDiscExplanation[] = {
    " If this drive letter corresponds to more",
    " than one disk, enter the disk number;",
    " otherwise, enter zero.",
};

template <typename Field>
void placeField(Field& field, const char* label, int row) {
  field.setLabel(label);
  field.setPosition(kFieldCol, row);
  field.setColors(kFieldText, kFieldBack);
  field.show();
}

void askToGoOn(MsgBox& box) {
  for (const char* line : kIntroduction) box.newline().write(line);
  const KeyCode answer = box.askKey("YyNn");
  // Only the key code's low byte is taken as the character, and uppercasing makes 'n' and 'N'
  // alike; any other answer lets the dialog go on.
  if (RWLocaleSnapshot::toUpper(static_cast<char>(answer & 0xFF)) == 'N') throw EndMode::ClearScreen;
}

RWCString askDriveLetter(MsgBox& box) {
  box.clear();
  box.newline().write(" Enter the drive letter of the first CDROM: ");
  RWCString drive;
  StrInput field(drive, catalog::changerLayout().length(catalog::kDriveLetterField));
  placeField(field, "Drive Letter:", kDriveRow);
  // A null string means nothing was typed, so the edit repeats until a letter is given; the disc
  // number has no such loop and keeps its starting 0 if left unchanged.
  do {
    field.edit();
  } while (drive.isNull());
  return drive;
}

int askDiscNumber(MsgBox& box) {
  box.newline();
  box.newline();
  for (const char* line : kDiscExplanation) box.newline().write(line);
  int disc = 0;
  IntInput field(disc, catalog::changerLayout().length(catalog::kDiscNumberField));
  placeField(field, " Disk Number:", kDiscRow);
  field.edit();
  return disc;
}

}  // namespace

void firstRunSetup(DataFile& changerTable) {
  setTextColor(14);
  setTextBackground(1);
  MsgBox box(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  box.setTitle("Multi-Disk Changer Configuration");
  box.display();
  askToGoOn(box);
  const RWCString drive = askDriveLetter(box);
  const int disc = askDiscNumber(box);
  // The two fields are filled between appendStart and append, so the record is written with both
  // values set.
  changerTable.appendStart(0);
  changerTable.field(catalog::kDriveLetterField).putText(drive);
  changerTable.field(catalog::kDiscNumberField).putInt(disc);
  changerTable.append();
  box.hideBox();
}
