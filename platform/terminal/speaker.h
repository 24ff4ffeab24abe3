// The PC speaker's tone, as the terminal can give it.
#pragma once

#include <stdint.h>

namespace Speaker {

// Looks at the program's terminal (`fd`) once, to know which tone it can give.
void Start(int fd);
// Starts a tone of `frequency_hz` (above 18 Hz): a real tone on a Linux virtual console of
// the program's own, the terminal's bell elsewhere.
void ToneOn(uint16_t frequency_hz);
void ToneOff();

}  // namespace Speaker
