// What the simulated platform's own files share of the machine.
#pragma once

#include <stdint.h>

namespace SimPc {

// Ends the child that runs the program at once; the parent reads the shared state. In
// RunInProcess it goes back there instead; outside both it aborts the test program.
[[noreturn]] void LeaveChild();
// Records `image` as the next frame (shown on the visible screen).
void RecordFrame(const uint8_t* image);
// Carries out the scripted change of another program number `index`.
void RunOtherProgram(uint32_t index);

}  // namespace SimPc
