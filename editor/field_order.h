// The order in which the edit loop visits the settings.
#pragma once

#include <stdint.h>

#include "editor/settings_table.h"
#include "numfield/num_field.h"

namespace Editor {

// The field index (1 to kSettingCount, in the form's order) to edit after leaving the field at
// `index` with `exit_code`: Up from the first field goes to the last, Down from the last to the
// first; every other code (the page keys, the first pass's kEditing) edits the same field again.
constexpr uint8_t NextFieldIndex(uint8_t index, uint8_t exit_code) {
  if (exit_code == NumField::kPrev)
    return index > 1 ? static_cast<uint8_t>(index - 1) : kSettingCount;
  if (exit_code == NumField::kNext)
    return index < kSettingCount ? static_cast<uint8_t>(index + 1) : 1;
  return index;
}

}  // namespace Editor
