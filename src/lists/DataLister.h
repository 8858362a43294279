#pragma once
// DataLister: the records of an open table as a scrolling list in a framed box
// whose first inner line is a key prompt. The list moves a marker (») over the
// records with Home, Up, PgUp, End, Down and PgDn, scrolling when the marker
// would leave it, and hands every other key to its subclass, which also writes
// each record's row.
//
// Layout, L = boxLeft, T = boxTop, W = width, R = rows:
//   T          ╔═══════╡ title ╞═══════╗      box (L,T)-(L+W+1,T+R+3)
//   T+1        ║ <A>dd, <E>dit, ...     ║      prompt from column L+2
//   T+2        ╟───────────────────────╢      separator, markColor on backColor
//   T+3+i      ║ »record text          ║      row i; the marker sits in L+2
//   T+R+3      ╚═══════════════════════╝
//
// The list shows consecutive records in record-number order: record
// currentRec - cursorRow on row 0, with 0 <= cursorRow < rows and that top
// record never below 1.

#include <cstdint>

#include "console/BaseLib.h"
#include "core/KeyCode.h"
#include "core/RWCString.h"
#include "screen/Prompt.h"
#include "screen/ScreenBox.h"
#include "tables/DataFile.h"

class DataLister : public BaseLib {
 public:
  static constexpr char kNoRecords[] = "No records in database.";

  // Shares `file`'s open table; a box of `width` x `rows` list cells with its
  // top-left corner at (left, top): (left,top)-(left+width+1, top+rows+3).
  // White rows, yellow marker and frame, on blue. Draws nothing.
  DataLister(DataFile& file, int left, int top, int width, int rows);
  // The table stays open: its owner closes it.
  virtual ~DataLister() = default;
  DataLister(const DataLister&) = delete;
  DataLister& operator=(const DataLister&) = delete;

  // Handles a key that the list does not handle itself: 1 ends the run.
  virtual int handleKey(int key) = 0;
  // Writes the current record's row at the cursor, at most `width` cells, and
  // leaves the text colour at textColor.
  virtual void drawRecord() = 0;

  // An empty table: "No records in database." and "Press any key..." on
  // theTextWin, one key, nothing else. Otherwise shows the list from record 1
  // and processes keys until handleKey returns 1; then window, colours and
  // cursor position are as before (the box stays, the cursor stays hidden).
  void run();

  // Hides the cursor, starts at record 1 on row 0 and draws box, header, rows.
  void show();
  // The prompt and the separator line.
  void drawHeader();
  // Every row from the top record on (blanks past the last record), then the
  // marker. The table is left past the last row drawn.
  void drawRows();
  void drawMarker();
  void eraseMarker();

  // The six list moves. None of them makes a record outside 1..recCount()
  // current; each does nothing at the end it moves towards.
  void home();
  void lineUp();
  void pageUp();
  void end();
  void lineDown();
  void pageDown();

 protected:
  DataFile file;
  ScreenBox box;
  int16_t boxLeft;
  int16_t boxTop;
  int16_t width;
  int16_t rows;
  uint8_t textColor = 15;
  uint8_t backColor = 1;
  uint8_t markColor = 14;
  RWCString blankLine;
  int16_t cursorRow = 0;
  int32_t currentRec = 1;
  Prompt prompt;

 private:
  // Runs a list move when `key` is one of the six; false for any other key.
  bool moveFor(KeyCode key);
  // Erases the marker, puts it on `row` and draws it there.
  void moveMarkerTo(int row);
  int32_t topRecord() const { return currentRec - cursorRow; }
  int32_t bottomRecord() const { return topRecord() + rows - 1; }
  int32_t recordCount() { return static_cast<int32_t>(file.recCount()); }
};
