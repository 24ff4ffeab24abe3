// VideoCursor: the hardware text cursor and the border colour, on display page 0.
#pragma once

#include <stdint.h>

namespace VideoCursor {

// Start lines with bit 5 set (and bit 6 clear) hide the cursor.
constexpr uint8_t kHiddenBit = 0x20;

void SetCursorShape(uint8_t start_line, uint8_t end_line);  // INT 10h 01h, values unchanged
void ShowCursor();  // clears bits 5 and 6 of the start line, keeps the scan lines
void HideCursor();  // sets bit 5 and clears bit 6 of the start line, keeps the scan lines
void SetCursorPos(uint8_t column, uint8_t row);    // INT 10h 02h
void GetCursorPos(uint8_t& column, uint8_t& row);  // INT 10h 03h
void SetBorder(uint8_t colour);                    // INT 10h 10h/01h

}  // namespace VideoCursor
