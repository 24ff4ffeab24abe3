// ShiftBlock: moving and mirroring rectangles of cells inside a screen image.
#include "textscreen/text_screen.h"

namespace TextScreen {
namespace {

// One single-row or single-column step of a shift mode: where each cell takes its contents
// from, and the order of the visit that reads every source before overwriting it.
struct ShiftStep {
  int8_t source_dx;
  int8_t source_dy;
  bool rows_bottom_up;
  bool columns_right_to_left;
};

constexpr ShiftStep kShiftSteps[] = {
    {0, 1, false, false},  // kShiftUp: (x, y + 1), bottom row blanks
    {0, -1, true, false},  // kShiftDown: (x, y - 1), top row blanks
    {1, 0, false, false},  // kShiftLeft: (x + 1, y), right column blanks
    {-1, 0, false, true},  // kShiftRight: (x - 1, y), left column blanks
};
static_assert(sizeof(kShiftSteps) / sizeof(kShiftSteps[0]) == kMirrorLeftRight,
              "one step per shift mode");

struct Rectangle {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

uint16_t Offset(int x, int y) {
  return CellOffset(static_cast<uint8_t>(x), static_cast<uint8_t>(y));
}

// Offsets follow the display's column count while an image always holds 80x25 cells; with
// more columns a cell can lie past the image, and such a cell is neither read nor written.
bool InImage(uint16_t offset) { return offset <= sizeof(ScreenImage) - 2; }

void CopyCell(ScreenBuffer buffer, int from_x, int from_y, int to_x, int to_y) {
  const uint16_t from = Offset(from_x, from_y);
  const uint16_t to = Offset(to_x, to_y);
  if (!InImage(from) || !InImage(to)) return;
  buffer->bytes[to] = buffer->bytes[from];
  buffer->bytes[to + 1] = buffer->bytes[from + 1];
}

void SwapCells(ScreenBuffer buffer, int x1, int y1, int x2, int y2) {
  const uint16_t a = Offset(x1, y1);
  const uint16_t b = Offset(x2, y2);
  if (!InImage(a) || !InImage(b)) return;
  for (uint16_t i = 0; i < 2; ++i) {
    const uint8_t kept = buffer->bytes[a + i];
    buffer->bytes[a + i] = buffer->bytes[b + i];
    buffer->bytes[b + i] = kept;
  }
}

void Step(ScreenBuffer buffer, const Rectangle& area, const ShiftStep& step, CellAttr fill) {
  const int height = area.bottom - area.top;
  const int width = area.right - area.left;
  for (int row = 0; row <= height; ++row) {
    const int y = step.rows_bottom_up ? area.bottom - row : area.top + row;
    for (int column = 0; column <= width; ++column) {
      const int x = step.columns_right_to_left ? area.right - column : area.left + column;
      const int source_x = x + step.source_dx;
      const int source_y = y + step.source_dy;
      if (area.Contains(source_x, source_y)) {
        CopyCell(buffer, source_x, source_y, x, y);
      } else {
        const uint16_t at = Offset(x, y);
        if (!InImage(at)) continue;
        buffer->bytes[at] = 0;
        buffer->bytes[at + 1] = fill;
      }
    }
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
    // Each step is a full pass, so a shift by n costs n passes: the closing slide is paced
    // by exactly this work.
    for (uint8_t i = 0; i < count; ++i) Step(buffer, area, kShiftSteps[mode], fill);
  } else if (mode == kMirrorLeftRight || mode == kMirrorTopBottom) {
    Mirror(buffer, area, mode == kMirrorLeftRight);
  }
}

}  // namespace TextScreen
