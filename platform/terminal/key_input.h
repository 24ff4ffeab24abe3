// Reading the terminal: bytes into the key stream, which types the keys into the PC's queue,
// with the real clock, while the signals are answered as they arrive.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace KeyInput {

// Starts reading with an empty key stream. `utf8`: the terminal sends UTF-8. Pre: the PC is
// attached (PcModel::Attach).
void Start(bool utf8, uint32_t escape_delay_ms);
// Takes bytes that were read from the terminal elsewhere (during the start-up exchange).
void Take(const uint8_t* bytes, size_t length);
// Waits at most `timeout_ms` (negative: without limit) for bytes, a signal or a key
// timeout; takes what came. Returns early once something happened.
void Pump(int64_t timeout_ms);
// Reads until `milliseconds` have passed; keys queue meanwhile. Ends early at a break.
void Wait(uint32_t milliseconds);
// Writes a frame to the terminal; while the terminal has no room for it, the keys are read
// (and the break with them), so that a terminal that stopped reading never hides the break.
// Gives the frame up once the break is pending and the terminal stalls.
void WriteFrame(const uint8_t* bytes, size_t length);
// The break is pending: Ctrl-\ was typed, a break signal arrived, or the input ended or
// failed (the terminal is gone).
bool BreakPending();

}  // namespace KeyInput
