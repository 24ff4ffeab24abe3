// ShiftBlock: moving and mirroring rectangles of cells inside a screen image.
#include "common/byte_block.h"
#include "textscreen/text_screen.h"

namespace TextScreen {
namespace {

constexpr int kImageBytes = sizeof(ScreenImage);

struct Rectangle {
  int left, top, right, bottom;
};

// One single-row or single-column step of a shift mode: each cell takes the contents of the
// cell at (x + source_dx, y + source_dy), where that lies in the rectangle; the edge beyond
// which it does not falls vacant.
struct ShiftStep {
  int source_dx;
  int source_dy;
};

constexpr ShiftStep kShiftSteps[] = {
    {0, 1},   // kShiftUp: (x, y + 1), bottom row blanks
    {0, -1},  // kShiftDown: (x, y - 1), top row blanks
    {1, 0},   // kShiftLeft: (x + 1, y), right column blanks
    {-1, 0},  // kShiftRight: (x - 1, y), left column blanks
};
static_assert(sizeof(kShiftSteps) / sizeof(kShiftSteps[0]) == kMirrorLeftRight,
              "one step per shift mode");

int Offset(int x, int y) { return CellOffset(static_cast<uint8_t>(x), static_cast<uint8_t>(y)); }

// Offsets follow the display's column count while an image always holds 80x25 cells; with
// more columns a cell can lie past the image, and such a cell is neither read nor written.
// Offsets only grow along a block, so a block is cut where the first of its cells leaves it.
void MoveInImage(ScreenBuffer buffer, int to, int from, int count) {
  const int higher = to > from ? to : from;
  if (higher + count > kImageBytes) count = kImageBytes - higher;
  if (count <= 0) return;
  ByteBlock::Move(buffer->bytes + to, buffer->bytes + from, static_cast<size_t>(count));
}

// Every cell of `band` takes the contents of the cell `source_delta` bytes away, one block
// move a row, in an order that reads each row before it is overwritten: the top row first
// when the sources lie below or to the right, the bottom row first otherwise. Rows that
// follow one another without a gap move as one block.
void MoveBand(ScreenBuffer buffer, const Rectangle& band, int source_delta) {
  if (band.left > band.right || band.top > band.bottom) return;
  int row_bytes = 2 * (band.right - band.left + 1);
  int rows = band.bottom - band.top + 1;
  int y = band.top;
  int y_step = 1;
  if (row_bytes == Offset(0, 1)) {
    row_bytes *= rows;
    rows = 1;
  } else if (source_delta < 0) {
    y = band.bottom;
    y_step = -1;
  }
  for (; rows > 0; --rows, y += y_step) {
    const int to = Offset(band.left, y);
    MoveInImage(buffer, to, to + source_delta, row_bytes);
  }
}

// Character 0 and `fill` in every cell of `area` that lies in the image.
void Blank(ScreenBuffer buffer, const Rectangle& area, CellAttr fill) {
  for (int y = area.top; y <= area.bottom; ++y) {
    const int row = Offset(area.left, y);
    for (int at = row; at <= row + 2 * (area.right - area.left) && at < kImageBytes; at += 2) {
      buffer->bytes[at] = 0;
      buffer->bytes[at + 1] = fill;
    }
  }
}

// One step: the rectangle less its vacant edge takes the cells one step on, then the edge is
// blanked.
void Step(ScreenBuffer buffer, const Rectangle& area, const ShiftStep& step, CellAttr fill) {
  const int dx = step.source_dx;
  const int dy = step.source_dy;
  const Rectangle band{area.left + (dx < 0), area.top + (dy < 0), area.right - (dx > 0),
                       area.bottom - (dy > 0)};
  MoveBand(buffer, band, 2 * dx + dy * Offset(0, 1));
  const Rectangle vacant{dx > 0 ? area.right : area.left, dy > 0 ? area.bottom : area.top,
                         dx < 0 ? area.left : area.right, dy < 0 ? area.top : area.bottom};
  Blank(buffer, vacant, fill);
}

void SwapCells(ScreenBuffer buffer, int x1, int y1, int x2, int y2) {
  const int a = Offset(x1, y1);
  const int b = Offset(x2, y2);
  if (a > kImageBytes - 2 || b > kImageBytes - 2) return;
  for (int i = 0; i < 2; ++i) {
    const uint8_t kept = buffer->bytes[a + i];
    buffer->bytes[a + i] = buffer->bytes[b + i];
    buffer->bytes[b + i] = kept;
  }
}

// Exchanges each cell with its mirror partner once, when the cell before its partner is
// visited; the middle column or row of an odd extent stays.
void Mirror(ScreenBuffer buffer, const Rectangle& area, bool left_right) {
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      const int partner_x = left_right ? area.left + area.right - x : x;
      const int partner_y = left_right ? y : area.top + area.bottom - y;
      if (left_right ? partner_x > x : partner_y > y) SwapCells(buffer, x, y, partner_x, partner_y);
    }
  }
}

}  // namespace

void ShiftBlock(ScreenBuffer buffer, uint8_t mode, uint8_t left, uint8_t top, uint8_t right,
                uint8_t bottom, uint8_t count, CellAttr fill) {
  if (left > right || top > bottom) return;
  const Rectangle area{left, top, right, bottom};
  if (mode < kMirrorLeftRight) {
    // A shift by n is n single-row or single-column steps: the closing slide is paced by
    // exactly this work.
    for (uint8_t i = 0; i < count; ++i) Step(buffer, area, kShiftSteps[mode], fill);
  } else if (mode == kMirrorLeftRight || mode == kMirrorTopBottom) {
    Mirror(buffer, area, mode == kMirrorLeftRight);
  }
}

}  // namespace TextScreen
