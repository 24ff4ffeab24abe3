// The PC's text display as the Windows console's cells and cursor.
//
// Pure: a cell is the two fields of a CHAR_INFO, the cursor the two of a CONSOLE_CURSOR_INFO,
// so that the mapping is tested without a console.
#pragma once

#include <stdint.h>

namespace ConsoleCells {

constexpr uint8_t kColumns = 80;
constexpr uint8_t kRows = 25;

// CHAR_INFO: a UTF-16 character and the console's colour bits.
struct Cell {
  uint16_t character;
  uint16_t attributes;
};

// The console cell of PC character `code` (code page 437, its glyph for codes 1 to 31 and
// 127; 0 shows as a space) in PC attribute `attribute`. The console's colour bits are the
// PC's: blue, green, red, intensity for the foreground, the same four above for the
// background, bit 7 (blink on the PC) as the bright background.
Cell FromPc(uint8_t code, uint8_t attribute);
// Row `row` of PC display memory `memory` (4000 bytes) as 80 console cells.
void ConvertRow(const uint8_t* memory, uint8_t row, Cell* cells);
// Whether row `row` differs between two images of display memory.
bool RowDiffers(const uint8_t* before, const uint8_t* after, uint8_t row);

// CONSOLE_CURSOR_INFO: the share of the cell the cursor fills (1 to 100) and whether it shows.
struct CursorShape {
  uint8_t size_percent;
  bool visible;
};
// The console's cursor for the BIOS cursor scan lines (INT 10h 01h, of an 8-line cell):
// hidden when bit 5 of the start line is set; lines 6-7, the underline, fill a quarter; 0-7,
// the block, all of it; an end above the start (a cursor in two parts) all of it too.
CursorShape FromScanLines(uint8_t start_line, uint8_t end_line);

}  // namespace ConsoleCells
