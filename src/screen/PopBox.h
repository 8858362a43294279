#pragma once
// PopBox: a ScreenBox that keeps the cells it covers (box and shadow) when it
// is shown, so that its owner can put them back. Neither construction nor
// destruction draws anything.

#include <cstdint>
#include <vector>

#include "screen/ScreenBox.h"

class PopBox : public ScreenBox {
 public:
  // A box over (left,top)-(right,bottom), yellow on blue, nothing saved yet.
  PopBox(int left, int top, int right, int bottom);

  // Drops what an earlier showBox kept, reads the cells that box and shadow
  // cover into savedCells, then draws the box. A box that does not lie on the
  // screen reads and draws nothing, and keeps nothing.
  void showBox();
  // Writes savedCells back onto the rectangle they were read from; savedCells
  // stays. Does nothing when nothing has been kept (no showBox yet, or one of
  // a box off the screen).
  void hideBox();

  std::vector<uint8_t> savedCells;

 private:
  // The rectangle savedCells was read from: the box may be moved meanwhile.
  int savedLeft = 0, savedTop = 0, savedRight = 0, savedBottom = 0;
};
