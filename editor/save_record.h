// The save file's record: which bytes hold the eight settings, and the bytes forced on save.
#pragma once

#include <stdint.h>

#include "editor/settings_table.h"

namespace Editor {

// One value per row of kSettings, in its order: Mission, Nukes, Shield Level, Gun Power Up,
// Speed Up, Rapid Fire, Spread Shot, Mega Laser Parts.
struct SettingValues {
  int32_t values[kSettingCount];
};

// Fills `settings` from the open data file (Mission is its stored byte + 1).
void LoadSettings(SettingValues& settings);
// Writes the low bytes of the settings and the forced bytes into the open data file.
void StoreSettings(const SettingValues& settings);

}  // namespace Editor
