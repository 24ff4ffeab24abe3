// TextScreen: screen images in memory, drawing into them, and showing them.
//
// Every drawing module owns a ScreenBuffer: it captures the visible screen into it or fills
// it, draws into it, and presents the whole image at once. Nothing draws on the display
// cell by cell.
#pragma once

#include <stdint.h>

#include "common/short_text.h"

// The 80x25 text screen: 2000 cells in row-major order, each a code page 437 character byte
// followed by its CellAttr. Cell (x, y) starts at byte 2 * (80 * y + x).
struct ScreenImage {
  uint8_t bytes[4000];
};
using ScreenBuffer = ScreenImage*;
// Foreground colour + 16 * background colour, each a PC colour number 0 to 15.
using CellAttr = uint8_t;

namespace TextScreen {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;
constexpr uint8_t kLastColumn = 79;

// Allocates a new image holding a copy of the visible screen. Runtime error 203 when the
// heap cannot supply it; never returns in that case.
void AllocScreen(ScreenBuffer& buffer);
CellAttr MakeAttr(uint8_t foreground, uint8_t background);
// Byte offset of cell (x, y) by the display's current column count, in 16 bits.
uint16_t CellOffset(uint8_t x, uint8_t y);
// Every cell becomes character 0 (a blank) with `attribute`.
void FillScreen(ScreenBuffer image, CellAttr attribute);
// Writes the text from (x, y) on. With `wrap` clear, characters past column 79 are dropped;
// with it set they run on into the following rows. No write leaves the image.
void WriteText(ScreenBuffer image, const ShortText& text, uint8_t x, uint8_t y, CellAttr attribute,
               bool wrap);
// Writes the decimal form of `value` from (x, y) on, clipped at column 79.
void WriteNumber(ScreenBuffer image, int32_t value, uint8_t x, uint8_t y, CellAttr attribute);
// Copies the visible screen into the image; the mouse pointer is not hidden for it.
void CaptureScreen(ScreenBuffer image);
// Copies the image onto the visible screen, the mouse pointer hidden meanwhile.
void PresentScreen(ScreenBuffer image);
// Start-up: resets the mouse driver, remembers whether one answered, shows its pointer.
void InitTextScreen();
// Puts the module's state back as at the program's load, for a platform that runs the
// program again in the same process (the simulated PC).
void ResetTextScreen();

// The display memory segment and row count that the last AllocScreen chose (0 before it).
uint16_t VideoSegment();
uint8_t ScreenRows();
bool MousePresent();

// ShiftBlock modes.
enum ShiftMode : uint8_t {
  kShiftUp = 0,
  kShiftDown = 1,
  kShiftLeft = 2,
  kShiftRight = 3,
  kMirrorLeftRight = 4,
  kMirrorTopBottom = 5,
};

// Moves the rectangle's contents by `count` rows or columns (modes 0 to 3), blanking the
// cells that fall vacant with character 0 and `fill`, or mirrors it (modes 4 and 5, which
// ignore count and fill). Pre: right <= 79, bottom <= 24. Any other mode, or an empty
// rectangle, leaves the image unchanged. A count of 0 moves nothing.
void ShiftBlock(ScreenBuffer buffer, uint8_t mode, uint8_t left, uint8_t top, uint8_t right,
                uint8_t bottom, uint8_t count, CellAttr fill);

}  // namespace TextScreen

// MousePointer: the mouse driver's pointer services (INT 33h); no state of its own.
namespace MousePointer {

// Driver reset (function 0): 0xFFFF when a driver is installed, 0 when not.
uint16_t MouseReset(uint16_t& button_count);
void MouseShow();
void MouseHide();

}  // namespace MousePointer
