// The line that keeps a console window of the program's own open at the end. Windows gives a
// double-clicked bmedit.exe a console of its own and closes it the moment the program ends,
// the title and the result line with it. A shell (Command Prompt, PowerShell, Windows
// Terminal) shares its console with the programs it starts, and its window stays.
#pragma once

#include <stdint.h>

namespace ClosePrompt {

// The line printed below the program's last one.
inline constexpr const char* kPrompt = "Press any key to close this window.";

// Pure: whether the end waits for a key. Only when the console is the program's alone
// (`console_processes` attached to it as GetConsoleProcessList counts them, 0 when it could not
// tell) and neither standard input nor standard output is redirected away from it.
bool Wanted(uint32_t console_processes, bool input_is_console, bool output_is_console);

// Looks at the console as the program found it, before anything of the program's own. Call
// once, first.
void Note();

// At the end, after everything else is printed: when Note found the console to be the
// program's alone, and the console is not being closed, prints the prompt and returns once a
// key is pressed (or the break comes). Otherwise returns at once.
void Hold();

}  // namespace ClosePrompt
