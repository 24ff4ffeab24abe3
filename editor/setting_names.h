// The names a setting is called by outside the form: its short key (the first word of its
// label in lower case: mission, nukes, shield, gun, speed, rapid, spread, mega), its name (the
// label without its "Game Max" note and its colon: "Shield Level") and the label itself. All
// three come from the settings table, so a setting is named as the form labels it.
#pragma once

#include <stdint.h>

#include "common/short_text.h"
#include "editor/settings_table.h"

namespace Editor {

// The setting that `name` (`length` bytes) names: its short key, its name or its whole label
// (trailing blanks aside), each matched without regard to the case of ASCII letters. Its index
// in kSettings, or kSettingCount when it names none.
uint8_t FindSetting(const uint8_t* name, uint8_t length);

// The short key and the name of the setting at `index` of kSettings.
void ShortKey(uint8_t index, ShortText& key);
void SettingName(uint8_t index, ShortText& name);

}  // namespace Editor
