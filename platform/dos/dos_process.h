// What the DOS platform's service areas share among themselves and with the start-up code.
#pragma once

#include <stdint.h>

extern "C" {
// The first byte past the program's memory: the stack starts just below it. Set by the
// start-up code.
extern uint32_t bmedit_memory_top;
// The first byte after the program's data (linker script).
extern uint8_t bmedit_heap_start[];
// The bytes kept free for the stack below the memory top (linker script).
extern uint8_t bmedit_stack_reserve[];
// Set by the INT 1Bh handler (break_handlers.S).
extern volatile uint8_t bmedit_break_flag;
}

namespace DosProcess {

// Puts back every interrupt vector that ArmBreakKey replaced; nothing when it did not run.
void RestoreVectors();
// Measures the busy-wait loop against the BIOS clock tick; WaitMs relies on it.
void CalibrateDelay();

}  // namespace DosProcess

namespace DosCommandLine {

// Reads BMEDIT [GAME_DIR] | /? from the command tail: prints the help and ends, refuses what
// it cannot use in one line and ends with status 2, or enters the game's folder and returns.
void Answer();
// Puts back the folders that Answer left, the current drive's and the game's drive's; called
// at every end of the program.
void PutBackFolders();

}  // namespace DosCommandLine
