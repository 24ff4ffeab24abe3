// The line that keeps a console window of the program's own open at the end. Windows gives a
// double-clicked bmedit.exe a console of its own and closes it the moment the program ends,
// the title and the result line with it. A shell (Command Prompt, PowerShell, Windows
// Terminal) shares its console with the programs it starts, and its window stays.
//
// Above the prompt, after a run that could not open the save file, the likely cause: a
// double-clicked program has nobody who saw where it was started or can ask Windows why.
#pragma once

#include <stdint.h>

namespace ClosePrompt {

// The line printed below the program's last one.
inline constexpr const char* kPrompt = "Press any key to close this window.";

// Pure: whether the end waits for a key. Only when the console is the program's alone
// (`console_processes` attached to it as GetConsoleProcessList counts them, 0 when it could not
// tell) and neither standard input nor standard output is redirected away from it.
bool Wanted(uint32_t console_processes, bool input_is_console, bool output_is_console);

// What the prompt adds above itself after a run.
enum class Hint : uint8_t {
  kNone,          // the file was opened, or the cause is not one the program can tell
  kWrongFolder,   // no save file where the program looked: most often started elsewhere
  kReadOnly,      // the file has the read-only attribute
  kInUse,         // another program (the game, a second bmedit.exe) holds it open
  kAccessDenied,  // Windows refuses to let the program change it: its permissions
};

// Pure: the hint after a run that ended with `status`, once an open of the save file was
// `open_tried` with the Win32 error `open_error` (0: it opened), the file then found
// `read_only` or not.
Hint HintAfterRun(uint8_t status, bool open_tried, uint16_t open_error, bool read_only);

// The hint's lines, each ending with CR LF. The wrong folder's is in two parts, the folder
// looked in between them; every other hint has only the first.
struct HintText {
  const char* before_folder;
  const char* after_folder;
};
HintText TextOf(Hint hint);

// Looks at the console as the program found it, before anything of the program's own. Call
// once, first.
void Note();

// At the end, after everything else is printed: when Note found the console to be the
// program's alone, and the console is not being closed, prints the prompt and returns once a
// key is pressed (or the break comes). Otherwise returns at once.
void Hold();

// The same at the end of a run that ended with `status`: the prompt preceded by the hint that
// the save file's open leaves (see OpenRecord), with the folder that was searched.
void HoldAfterRun(uint8_t status);

}  // namespace ClosePrompt
