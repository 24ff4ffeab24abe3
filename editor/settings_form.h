// The settings form's drawing: the help panel, the settings with their values, and the limits
// panel of the setting being edited. All of it is drawn into MainBuffer.
#pragma once

#include <stdint.h>

#include "editor/save_record.h"
#include "editor/settings_table.h"

namespace Editor {

// How the numeric field shows a value: white on blue, the shaded block after the digits.
constexpr uint8_t kValueForeground = 15;
constexpr uint8_t kValueBackground = 1;
constexpr uint8_t kValueFill = 177;

// The limits panel: the lower limit of the setting being edited at (kLimitColumn,
// kLowerLimitRow), the higher one below it, each in a cleared span of kLimitWidth cells.
constexpr uint8_t kLimitColumn = 61;
constexpr uint8_t kLowerLimitRow = 10;
constexpr uint8_t kHigherLimitRow = 11;
constexpr uint8_t kLimitWidth = 5;

// Draws the help panel of the keys into MainBuffer, without presenting it.
void DrawHelpPanel();
// Draws every setting's label and value into MainBuffer, then presents it.
void DrawForm(const SettingValues& settings);
// Shows the limits of `field`, the one about to be edited, in the limits panel over whatever
// the display shows now: captures the screen into MainBuffer, draws, presents. The five cells
// right after the field are blanked with it: blank on the form, but where a loaded value wider
// than the field spilled into them, and the field holds only its first digits, which is what
// the screen must show.
void ShowLimits(const SettingRow& field);

}  // namespace Editor
