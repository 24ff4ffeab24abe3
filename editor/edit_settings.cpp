// The settings form's run: open the profile file, draw the form, hand each setting to the
// numeric field until the user saves or aborts, write the settings back, leave the result line.
#include "datafile/data_file.h"
#include "editor/editor.h"
#include "editor/field_order.h"
#include "editor/fixed_text.h"
#include "editor/save_record.h"
#include "editor/settings_form.h"
#include "editor/settings_table.h"
#include "numfield/num_field.h"

namespace Editor {
namespace {

constexpr FixedText kProfilePath = Fixed("userdata\\users.dat");
constexpr FixedText kSavedMessage = Fixed("SaveGame successfully updated, enjoy!");
constexpr FixedText kAbortedMessage = Fixed("Changes were aborted...");

// The result line for each way the profile file can fail to open, after the quoted path.
struct OpenFailure {
  DataFile::OpenResult result;
  FixedText reason;
};
constexpr OpenFailure kOpenFailures[] = {
    {DataFile::kNotFound, Fixed(" not found, aborting...")},
    {DataFile::kCannotOpen, Fixed(" can't be opened for Read/Write...")},
};

// A close that fails after saving means the new bytes may not be on disk, and a file changed
// by another program meanwhile, or one whose backup could not be made, is not written at all:
// saying "updated" then would report a failure as success.
constexpr FixedText kNotSavedReason = Fixed(" can't be written to disk...");

// The result line: the quoted path, then the reason.
void ReportFileFailure(FixedText reason) {
  ClosingMessage.length = 0;
  Text::AppendChar(ClosingMessage, '"');
  Text::Append(ClosingMessage, ToShortText(kProfilePath));
  Text::AppendChar(ClosingMessage, '"');
  Text::Append(ClosingMessage, ToShortText(reason));
}

void ReportOpenFailure(DataFile::OpenResult result) {
  for (const OpenFailure& failure : kOpenFailures) {
    if (failure.result == result) ReportFileFailure(failure.reason);
  }
}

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
  const DataFile::OpenResult opened = DataFile::OpenDataFile(ToShortText(kProfilePath), 0);
  if (opened != DataFile::kOk) {
    ReportOpenFailure(opened);
    return;
  }

  DrawHelpPanel();
  SettingValues settings;
  LoadSettings(settings);
  DrawForm(settings);

  const bool saved = RunEditLoop(settings);
  // A file that another program changed since it was read is left as
  // that program left it: writing would change a file that no longer holds what was shown.
  // Nor is one whose old bytes could not be kept beside it: the player could not go back.
  const bool writable = saved && DataFile::CheckDataFile() == 0 && DataFile::KeepBackup() == 0;
  if (writable) {
    StoreSettings(settings);
    ClosingMessage = ToShortText(kSavedMessage);
  } else if (!saved) {
    ClosingMessage = ToShortText(kAbortedMessage);
  }
  const uint8_t close_failed = DataFile::CloseDataFile();
  if (saved && (!writable || close_failed != 0)) ReportFileFailure(kNotSavedReason);
}

}  // namespace Editor
