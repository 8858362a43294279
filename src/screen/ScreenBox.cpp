#include "screen/ScreenBox.h"

namespace {

constexpr uint8_t kTopLeft = 201;      // ╔
constexpr uint8_t kTopRight = 187;     // ╗
constexpr uint8_t kBottomLeft = 200;   // ╚
constexpr uint8_t kBottomRight = 188;  // ╝
constexpr uint8_t kHorizontal = 205;   // ═
constexpr uint8_t kVertical = 186;     // ║
constexpr uint8_t kBlank = 32;
constexpr char kTitleOpen = static_cast<char>(181);   // ╡
constexpr char kTitleClose = static_cast<char>(198);  // ╞

constexpr int kDefaultLeft = 20, kDefaultTop = 8, kDefaultRight = 60, kDefaultBottom = 13;
constexpr int kLastShadowedRight = 78;   // rightmost edge that still has a full shadow
constexpr int kLastShadowedBottom = 23;  // lowest bottom edge that still has a shadow row

// Division rounding towards minus infinity, so that a title wider than the
// box gets a negative offset rather than one rounded up to zero.
int floorHalf(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

}  // namespace

ScreenBox::ScreenBox() : ScreenBox(kDefaultLeft, kDefaultTop, kDefaultRight, kDefaultBottom) {}

ScreenBox::ScreenBox(int left, int top, int right, int bottom) {
  setColors(14, 1);
  setRect(left, top, right, bottom);
}

void ScreenBox::setRect(int left, int top, int right, int bottom) {
  topLeft = {static_cast<int16_t>(left), static_cast<int16_t>(top)};
  bottomRight = {static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
  width = right - left + 1;
  height = bottom - top + 1;
  shadowWidth = right <= kLastShadowedRight ? 2 : kScreenColumns - right;
  if (shadowWidth < 0) shadowWidth = 0;  // a box past column 80 is never drawn
  shadowBelow = bottom <= kLastShadowedBottom ? 1 : 0;
  const bool sane = width > 0 && height > 0;
  imageSize = sane ? (width + shadowWidth) * (height + shadowBelow) * 2 : 0;
  cells.assign(static_cast<size_t>(imageSize), 0);
  if (!title.isNull()) centreTitle();
}

void ScreenBox::setColors(int fg, int bg) {
  fgColor = static_cast<uint8_t>(fg);
  bgColor = static_cast<uint8_t>(bg);
  frameAttr = static_cast<uint8_t>(fg + 16 * bg);
}

void ScreenBox::setTitle(const RWCString& text) {
  title = RWCString(1, kTitleOpen) + " " + text + " " + kTitleClose;
  centreTitle();
}

void ScreenBox::centreTitle() {
  titlePos = floorHalf(width - 2) - floorHalf(static_cast<int>(title.length()));
}

bool ScreenBox::onScreen() const {
  return width > 0 && height > 0 && topLeft.col >= 1 && topLeft.row >= 1 && imageRight() <= kScreenColumns &&
         imageBottom() <= kScreenRows && bottomRight.col <= kScreenColumns;
}

uint8_t ScreenBox::frameChar(int row, int col) const {
  const bool leftEdge = col == topLeft.col, rightEdge = col == bottomRight.col;
  if (row == topLeft.row) {
    if (leftEdge) return kTopLeft;
    if (rightEdge) return kTopRight;
    const int offset = col - topLeft.col - 1;
    const int length = static_cast<int>(title.length());
    const bool titleFits = titlePos >= 0 && titlePos + length <= width - 2;
    if (titleFits && offset >= titlePos && offset < titlePos + length)
      return static_cast<uint8_t>(title[static_cast<size_t>(offset - titlePos)]);
    return kHorizontal;
  }
  if (row == bottomRight.row) return leftEdge ? kBottomLeft : rightEdge ? kBottomRight : kHorizontal;
  return (leftEdge || rightEdge) ? kVertical : kBlank;
}

// One image row: frame cells from frameChar, shadow cells keep the character
// read from the screen and take shadowAttr, except the shadow columns beside
// the top row and the cell below the left edge, which stay as they were.
void ScreenBox::buildFrameRow(int row, uint8_t* out) const {
  for (int col = topLeft.col; col <= imageRight(); ++col, out += 2) {
    const bool inBox = row <= bottomRight.row && col <= bottomRight.col;
    if (inBox) {
      out[0] = frameChar(row, col);
      out[1] = frameAttr;
      continue;
    }
    const bool besideTop = row == topLeft.row;
    const bool belowLeftEdge = row > bottomRight.row && col == topLeft.col;
    if (!besideTop && !belowLeftEdge) out[1] = shadowAttr;
  }
}

void ScreenBox::draw() {
  if (!onScreen()) return;
  const int left = topLeft.col, top = topLeft.row;
  // The screen under the image first: the shadow keeps those characters.
  readCells(left, top, imageRight(), imageBottom(), cells.data());
  const int rowBytes = (width + shadowWidth) * 2;
  for (int row = top; row <= imageBottom(); ++row) buildFrameRow(row, cells.data() + (row - top) * rowBytes);
  writeCells(left, top, imageRight(), imageBottom(), cells.data());
}
