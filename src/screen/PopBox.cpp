/*
 * Shows a box after keeping the cells that the box and its shadow cover, and hideBox writes those
 * cells back.
 */
#include "screen/PopBox.h"

PopBox::PopBox(int left, int top, int right, int bottom) : ScreenBox(left, top, right, bottom) {}

void PopBox::showBox() {
  // Cleared first, so that a box shown off the screen leaves hideBox nothing to write back.
  savedCells.clear();
  if (onScreen()) {
    savedLeft = topLeft.col;
    savedTop = topLeft.row;
    savedRight = imageRight();
    savedBottom = imageBottom();
    savedCells.assign(static_cast<size_t>(imageSize), 0);
    readCells(savedLeft, savedTop, savedRight, savedBottom, savedCells.data());
  }
  draw();
}

void PopBox::hideBox() {
  if (savedCells.empty()) return;
  writeCells(savedLeft, savedTop, savedRight, savedBottom, savedCells.data());
}
