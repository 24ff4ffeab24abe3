// The console's screen: a screen buffer of the program's own while it runs, the user's
// buffer (with its text, cursor and colours) back at every way out.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace ConsoleScreen {

// Opens the console's active buffer (CONOUT$, whatever standard output is), remembers it and
// its cursor, and makes an 80x25 buffer of the program's own active. False when the program
// has no console or the console refuses a buffer; nothing is changed then.
bool Start();
// Shows PC display memory (4000 bytes) on the program's buffer, writing only the rows that
// differ from what it shows; then the cursor at `row`, `column` in the shape of the BIOS scan
// lines, or in the user's own shape while `shape_set` is false.
void Present(const uint8_t* memory, uint8_t row, uint8_t column, uint8_t start_line,
             uint8_t end_line, bool shape_set);
// Makes the user's buffer active again with its cursor as it was. Safe at any time, from any
// thread (the break, a crash), and more than once; does nothing before Start.
void Restore();
// Writes UTF-16 text (line ends as CR LF) at the cursor of the user's buffer, as a program's
// output to the console. Pre: Restore ran.
void WriteUserText(const wchar_t* text, size_t length);

}  // namespace ConsoleScreen
