// DRIVER.COM: runs the program under test in DOS with a key script and records what it left.
//
//   DRIVER <program> <game directory> <result directory>
//
// It reads CASE.BIN from the result directory, makes the game directory current, prepares
// the display, runs the program with INT 16h served from the script and INT 21h writes to
// handle 1 recorded, and writes RESULT.BIN into the result directory.
#pragma once

#include <stdint.h>

#include "tests/dos/driver_protocol.h"

extern "C" {
// The hooks and the program start of driver_hooks.S.
void driver_keyboard_hook();
void driver_dos_hook();
uint16_t driver_exec(const char* path, void* parameter_block);
extern uint32_t driver_old_keyboard_vector;
extern uint32_t driver_old_dos_vector;
// INT 1Bh, 23h and 24h as the program left them when it called INT 21h 4Ch, and whether it did.
extern uint32_t driver_vectors_at_exit[3];
extern uint8_t driver_exit_seen;
// Standard output of the program, filled by driver_dos_hook.
extern uint8_t driver_stdout_bytes[DriverProtocol::kStdoutCapacity];
extern uint16_t driver_stdout_length;
extern const uint16_t driver_stdout_capacity;
// Called by driver_keyboard_hook with the caller's EAX; returns AX in the low word and
// bit 16 set when a peek finds no key.
uint32_t driver_serve_key(uint32_t eax);
}

namespace Driver {

extern DriverProtocol::CaseFile g_case;
extern DriverProtocol::ResultFile g_result;

// The time now in timer clocks: the BIOS tick count (0040:006C) in the high half, the clocks
// of timer channel 0 since that tick in the low half (the driver runs the channel in mode 2,
// which counts down by one, at the BIOS's rate). And the time the program under test started.
uint32_t Clocks();
extern uint32_t g_start_clocks;

// The display as it is now: mode, cursor and the 4000 bytes of page 0.
void CaptureDisplay(DriverProtocol::Display& display);

}  // namespace Driver
