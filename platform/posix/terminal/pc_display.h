// The PC text display as the terminal program models it: display memory of both text
// segments, the BIOS video mode and column count, the cursor and the border colour.
// The Platform:: display functions (platform_display.cpp) work on it.
#pragma once

#include <stdint.h>

#include "platform/terminal_protocol/screen_writer.h"

namespace PcDisplay {

// Powers the display on: mode 3, 80 columns, both memories blank (character 0,
// attribute 7), cursor at row 0, column 0 with the underline's scan lines 6-7, border 0.
void Reset();
// The display memory of the current mode: what the screen shows.
const uint8_t* VisibleMemory();
// The cursor as the terminal should show it.
ScreenWriter::Cursor Cursor();
uint8_t Border();

}  // namespace PcDisplay
