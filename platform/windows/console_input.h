// The console's keyboard: key events read with ReadConsoleInputW and turned into BIOS key
// words, and the break: Ctrl-Break, or the console closed, logged off or shut down.
#pragma once

#include <stdint.h>

namespace ConsoleInput {

// Opens the console's input (CONIN$), remembers its mode and sets its own: no line editing,
// no echo, no processed input (so that Ctrl-C is a key like the others), no mouse. Installs
// the break handler. False when there is no console input; nothing is changed then.
bool Start();
// Puts the user's input mode back. Safe at any time and more than once.
void Restore();
// Waits at most `timeout_ms` (negative: without limit) for console input or the break and
// turns what came into key words. Returns at once when key words wait or the break is on.
void Pump(int32_t timeout_ms);
// The key words typed and not taken yet.
uint8_t KeyCount();
// Takes the oldest. Pre: KeyCount() > 0.
uint16_t TakeKey();
// True once the break arrived.
bool BreakPending();
// Returns after `milliseconds`, or earlier when the break arrives.
void WaitForBreak(uint32_t milliseconds);
// True once the console is being closed (its window, a log-off, a shut-down): the system ends
// the process within seconds, and nothing may wait for the user.
bool Closing();
// After the end, on the user's input mode: drops what was typed ahead, then returns once a key
// goes down (not a modifier or lock alone), the break comes again or the console is closed.
// Reads standard input where Start never ran.
void WaitForKeyPress();

}  // namespace ConsoleInput
