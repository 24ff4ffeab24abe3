// The numeric field's key reading: key codes as the field reads them, and the break key.
#pragma once

#include <stdint.h>

namespace NumField {

// Waits for a key and returns its character code; a key without one (cursor and editing keys,
// function keys, Alt combinations) returns 0 and the next call its scan code without waiting.
// The break key never arrives as a code: the read empties the keyboard queue, echoes "^C"
// and a line end at the cursor and ends the program with status 255.
uint8_t ReadKeyCode();
// Forgets a pending scan code (for the simulated PC's reruns).
void ResetKeyboard();

}  // namespace NumField
