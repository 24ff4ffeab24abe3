// The console window's title while the form is up: the program's own title line in place of
// the path that Windows gives a started program, the earlier title back at the end.
#pragma once

#include <stdint.h>

namespace ConsoleTitle {

// Remembers the console's title and shows `title` (`length` code page 437 characters) instead.
// False when the console has no title to give back; the title is then left as it is.
bool Set(const uint8_t* title, uint8_t length);
// The remembered title again. Safe at any time, from any thread (the break, a crash), and
// more than once; does nothing before Set.
void Restore();

}  // namespace ConsoleTitle
