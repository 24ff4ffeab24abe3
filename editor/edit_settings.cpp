// The settings form's run: open the profile file, draw the form, hand each setting to the
// numeric field until the user saves or aborts, write the settings back, leave the result line.
#include "datafile/data_file.h"
#include "editor/editor.h"
#include "editor/field_order.h"
#include "editor/profile_session.h"
#include "editor/save_record.h"
#include "editor/settings_form.h"
#include "editor/settings_table.h"
#include "numfield/num_field.h"

namespace Editor {
namespace {

// The numeric field of one setting of the form.
NumField::FieldDescription FieldOf(const SettingRow& setting) {
  return NumField::FieldDescription{setting.lower,        setting.upper, setting.width,
                                    setting.value_column, setting.row,   kValueForeground,
                                    kValueBackground,     kValueFill};
}

// Edits the settings field by field; true when the user saved, false when the user aborted.
bool RunEditLoop(SettingValues& settings) {
  uint8_t index = 1;
  uint8_t exit_code = NumField::kEditing;
  for (;;) {
    if (exit_code == NumField::kSaveQuit) return true;
    if (exit_code == NumField::kAbort) return false;
    index = NextFieldIndex(index, exit_code);
    const SettingRow& field = kSettings[index - 1];
    ShowLimits(field);
    exit_code = NumField::EditNumber(settings.values[index - 1], FieldOf(field));
  }
}

}  // namespace

void EditSettings() {
  if (OpenProfile() != DataFile::kOk) return;

  DrawHelpPanel();
  SettingValues settings;
  LoadSettings(settings);
  DrawForm(settings);

  const bool saved = RunEditLoop(settings);
  CloseProfile(saved, settings);
}

}  // namespace Editor
