/*
 * Turns PC display memory, a code byte and an attribute byte per cell, into console cells, and
 * BIOS cursor lines into a console cursor. ConvertRow and RowDiffers work on the same 160 bytes of
 * a row and do not check the row number, which must stay below kRows.
 */
#include "platform/windows/console_cells.h"

#include "platform/shared/pc/cp437.h"

namespace ConsoleCells {
namespace {

constexpr uint8_t kLineMask = 0x1F;
constexpr uint8_t kHiddenBits = 0x60;  // bits 5 and 6 of the start line
constexpr uint8_t kHidden = 0x20;      // bit 5 alone: no cursor
constexpr uint8_t kCellLines = 8;
constexpr uint8_t kFullPercent = 100;

}  // namespace

Cell FromPc(uint8_t code, uint8_t attribute) { return Cell{Cp437::ToUnicode(code), attribute}; }

void ConvertRow(const uint8_t* memory, uint8_t row, Cell* cells) {
  const uint8_t* pc = memory + 2u * kColumns * row;
  for (uint8_t column = 0; column < kColumns; ++column) {
    cells[column] = FromPc(pc[2u * column], pc[2u * column + 1]);
  }
}

bool RowDiffers(const uint8_t* before, const uint8_t* after, uint8_t row) {
  const unsigned first = 2u * kColumns * row;
  for (unsigned i = first; i < first + 2u * kColumns; ++i) {
    if (before[i] != after[i]) return true;
  }
  return false;
}

CursorShape FromScanLines(uint8_t start_line, uint8_t end_line) {
  // Both bits are compared, so 20h hides the cursor while 60h leaves it visible.
  const bool visible = (start_line & kHiddenBits) != kHidden;
  const uint8_t start = start_line & kLineMask;
  const uint8_t end = end_line & kLineMask;
  if (end < start || start >= kCellLines) return CursorShape{kFullPercent, visible};
  const uint8_t last = end < kCellLines ? end : kCellLines - 1;
  const unsigned lines = last - start + 1u;
  return CursorShape{static_cast<uint8_t>(lines * kFullPercent / kCellLines), visible};
}

}  // namespace ConsoleCells
