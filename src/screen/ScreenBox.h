#pragma once
// ScreenBox: a rectangle with a double-line frame, an optional centred title in
// its top border and a shadow on its right and below, put on the screen in one
// writeCells so that it never shows half-drawn.
//
//   (left,top)
//   ╔═══╡ Title ╞═══╗
//   ║               ║▒▒      ▒ = shadow: the characters underneath are kept,
//   ║               ║▒▒          their attribute becomes 8 (dark grey on black)
//   ╚═══════════════╝▒▒
//    ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
//
// The shadow is two columns wide while the right edge is at most column 78,
// narrower towards column 80 and absent at 80; the shadow row exists only
// while the bottom edge is at most row 23.

#include <cstdint>
#include <vector>

#include "console/Console.h"
#include "core/RWCString.h"

class ScreenBox {
 public:
  static constexpr uint8_t kShadowAttr = 8;

  // A box over (20,8)-(60,13), yellow on blue, no title. Draws nothing.
  ScreenBox();
  // A box over (left,top)-(right,bottom) (absolute corners), yellow on blue,
  // no title. Draws nothing.
  ScreenBox(int left, int top, int right, int bottom);

  // Stores the corners and works out the geometry, the image buffer and the
  // title's offset. Draws nothing.
  void setRect(int left, int top, int right, int bottom);
  // Foreground and background of frame and interior; frameAttr = fg + 16 x bg
  // kept to a byte. Draws nothing.
  void setColors(int fg, int bg);
  // The title becomes character 181, a blank, `text`, a blank, character 198,
  // centred in the top border. Draws nothing.
  void setTitle(const RWCString& text);
  // Puts frame, blank interior, title and shadow on the screen in one
  // writeCells. A box that does not lie wholly on the screen (shadow included)
  // or whose corners are in the wrong order is not drawn and reads nothing.
  void draw();

  ScreenPos topLeft;
  ScreenPos bottomRight;
  uint8_t fgColor = 14;
  uint8_t bgColor = 1;
  uint8_t shadowAttr = kShadowAttr;
  uint8_t frameAttr = 30;
  int32_t width = 0;
  int32_t height = 0;
  int32_t imageSize = 0;
  int32_t shadowWidth = 0;
  int32_t shadowBelow = 0;
  std::vector<uint8_t> cells;
  RWCString title;
  int32_t titlePos = -1;

 protected:
  // The rectangle that box and shadow cover.
  int imageRight() const { return bottomRight.col + shadowWidth; }
  int imageBottom() const { return bottomRight.row + shadowBelow; }
  // True when box and shadow lie on the screen with their corners in order.
  bool onScreen() const;

 private:
  void centreTitle();
  void buildFrameRow(int row, uint8_t* out) const;
  uint8_t frameChar(int row, int col) const;
};
