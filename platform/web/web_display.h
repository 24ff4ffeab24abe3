// The PC text display that the page shows: display memory of both text segments, the BIOS
// video mode and column count, the cursor and the border. The Platform:: display services
// (web_display.cpp) work on it; the page reads it through the module's exports.
#pragma once

#include <stdint.h>

namespace WebDisplay {

// Powers the display on: mode 3, 80 columns, both memories blank (space, attribute 7),
// cursor at row 0, column 0 with the underline's scan lines 6-7, border 0.
void Reset();
// The display memory of the current mode: what the screen shows (4000 bytes, writable).
uint8_t* VisibleMemory();
// The cursor: row, column, start and end scan line, one byte each from the lowest.
uint32_t PackedCursor();
void PlaceCursor(uint8_t row, uint8_t column);
uint8_t Border();
// The BIOS teletype: writes `ch` at the cursor; CR, LF (scrolling at the last row) and BEL
// as the console does.
void TeletypeWrite(uint8_t ch);

}  // namespace WebDisplay
