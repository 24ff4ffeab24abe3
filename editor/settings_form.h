// The settings form's limits panel, shared by the form's loop and its tests.
#pragma once

#include "editor/settings_table.h"

namespace Editor {

// Shows the limits of `field`, the one about to be edited, in the limits panel (column 61,
// rows 10 and 11) over whatever the display shows now: captures the screen into MainBuffer,
// draws, presents. The five cells right after the field are blanked with it: blank on the
// form, but where a loaded value wider than the field spilled into them, and the field holds
// only its first digits, which is what the screen must show.
void ShowLimits(const SettingRow& field);

}  // namespace Editor
