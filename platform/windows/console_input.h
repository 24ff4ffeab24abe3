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
// Turns the console input that came into key words in the PC's queue (PcModel::PushKeyWord);
// with `wait`, waits for it until a key word can be read or the break is on. Returns at once
// when the break is on.
void Pump(bool wait);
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
