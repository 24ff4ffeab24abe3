// The settings form's limits panel, shared by the form's loop and its tests.
#pragma once

#include <stdint.h>

namespace Editor {

// Shows `lower` and `upper` in the limits panel (column 61, rows 10 and 11) over whatever the
// display shows now: captures the screen into MainBuffer, draws, presents.
void ShowLimits(uint8_t lower, uint8_t upper);

}  // namespace Editor
