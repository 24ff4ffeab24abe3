// ConsoleTranscript: keeps the DOS screen, appends lines to it as a console would, and
// slides it back onto the display at the end.
#pragma once

#include "common/short_text.h"
#include "textscreen/text_screen.h"

namespace ConsoleTranscript {

// Remembers the cursor, takes the display into the transcript and gives the caller a new
// ScreenBuffer holding a copy of it. Pre: called once, before anything is drawn.
void ConsoleStart(ScreenBuffer& caller_buffer);
// Puts the module's state back as at the program's load (for the simulated PC's reruns).
void ResetConsoleTranscript();
// Appends one line (80 cells, attribute 7) below the last, scrolling at the bottom.
// Changes only the transcript, never the display.
void ConsoleWriteLine(ShortText line);
// Appends the closing message, slides the transcript onto the display in 23 frames and
// puts the cursor on the message's row at the starting column. The last screen operation.
void ConsoleFinish(ShortText closing_message);

// The transcript row the next line goes to (0 to 24) and the column the cursor returns to.
uint8_t NextRow();
uint8_t StartColumn();

}  // namespace ConsoleTranscript
