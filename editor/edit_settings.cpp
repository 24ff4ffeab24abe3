// The settings form: the help panel, the eight settings and the limits panel, and the loop
// that hands each setting to the numeric field until the user saves or aborts.
#include "datafile/data_file.h"
#include "editor/editor.h"
#include "editor/fixed_text.h"
#include "editor/profile_session.h"
#include "editor/save_record.h"
#include "editor/settings_form.h"
#include "editor/settings_table.h"
#include "numfield/num_field.h"
#include "textscreen/text_screen.h"

namespace Editor {
namespace {

constexpr bool LabelsEndBeforeTheirValues() {
  for (const SettingRow& field : kSettings) {
    if (field.label.length >= field.value_column) return false;
    if (unsigned{field.value_column} + field.width > TextScreen::kColumns) return false;
  }
  return true;
}
static_assert(LabelsEndBeforeTheirValues(),
              "a label reaches its value, or a value runs off the screen");

struct PanelText {
  uint8_t column;
  uint8_t row;
  CellAttr attribute;
  FixedText text;
};

constexpr CellAttr kHeadingAttr = 8;     // dark grey on black
constexpr CellAttr kCommandAttr = 11;    // light cyan on black
constexpr CellAttr kLimitLabelAttr = 9;  // light blue on black

// Code page 437 codes 24 and 25 are the up and down arrows.
constexpr PanelText kHelpPanel[] = {
    {56, 2, kHeadingAttr, Fixed("Commands")},
    {44, 3, kCommandAttr, Fixed("Esc      Quit and save Settings")},
    {44, 4, kCommandAttr, Fixed("  \x18      Move to previous Setting")},
    {44, 5, kCommandAttr, Fixed("  \x19      Move to next Setting")},
    {44, 6, kCommandAttr, Fixed("Enter    Move to next Setting")},
    {44, 7, kCommandAttr, Fixed("Tab      Move to next Setting")},
    {44, 8, kCommandAttr, Fixed("Ctrl-C   Abort Changes and Quit")},
    {46, 10, kLimitLabelAttr, Fixed("Lower Limit  =")},
    {46, 11, kLimitLabelAttr, Fixed("Higher Limit =")},
};
static_assert(sizeof kHelpPanel / sizeof kHelpPanel[0] == 9, "the help panel has nine texts");
static_assert(kHelpPanel[2].text.length == 33 && kHelpPanel[3].text.length == 29,
              "the arrow lines keep their widths");

constexpr CellAttr kLabelAttr = 15;       // white on black
constexpr uint8_t kValueForeground = 15;  // white
constexpr uint8_t kValueBackground = 1;   // on blue
constexpr uint8_t kValueFill = 177;       // the shaded block
constexpr CellAttr kLimitValueAttr = 4;   // red on black
constexpr CellAttr kLimitClearAttr = 7;   // light grey on black
constexpr uint8_t kLimitColumn = 61;
constexpr uint8_t kLowerLimitRow = 10;
constexpr uint8_t kHigherLimitRow = 11;
constexpr FixedText kLimitBlank = Fixed("     ");

void DrawHelpPanel() {
  for (const PanelText& line : kHelpPanel) {
    TextScreen::WriteText(MainBuffer, ToShortText(line.text), line.column, line.row, line.attribute,
                          false);
  }
}

void DrawForm(const SettingValues& settings) {
  const CellAttr value_attr = TextScreen::MakeAttr(kValueForeground, kValueBackground);
  for (uint8_t i = 0; i < kSettingCount; ++i) {
    const SettingRow& field = kSettings[i];
    TextScreen::WriteText(MainBuffer, ToShortText(field.label), 0, field.row, kLabelAttr, false);
    TextScreen::WriteNumber(MainBuffer, settings.values[i], field.value_column, field.row,
                            value_attr);
  }
  TextScreen::PresentScreen(MainBuffer);
}

// The field index after leaving a field with `exit_code`; Up from the first field goes to the
// last and Down from the last to the first. Page keys edit the same field again.
uint8_t NextFieldIndex(uint8_t index, uint8_t exit_code) {
  if (exit_code == NumField::kPrev)
    return index > 1 ? static_cast<uint8_t>(index - 1) : kSettingCount;
  if (exit_code == NumField::kNext)
    return index < kSettingCount ? static_cast<uint8_t>(index + 1) : 1;
  return index;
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
    NumField::EditNumber(settings.values[index - 1], field.width, field.value_column, field.row,
                         kValueForeground, kValueBackground, kValueFill, exit_code, field.lower,
                         field.upper);
  }
}

}  // namespace

void ShowLimits(const SettingRow& field) {
  TextScreen::CaptureScreen(MainBuffer);
  const ShortText blank = ToShortText(kLimitBlank);
  TextScreen::WriteText(MainBuffer, blank, static_cast<uint8_t>(field.value_column + field.width),
                        field.row, kBlankAttribute, false);
  TextScreen::WriteText(MainBuffer, blank, kLimitColumn, kLowerLimitRow, kLimitClearAttr, false);
  TextScreen::WriteText(MainBuffer, blank, kLimitColumn, kHigherLimitRow, kLimitClearAttr, false);
  TextScreen::WriteNumber(MainBuffer, static_cast<uint8_t>(field.lower), kLimitColumn,
                          kLowerLimitRow, kLimitValueAttr);
  TextScreen::WriteNumber(MainBuffer, static_cast<uint8_t>(field.upper), kLimitColumn,
                          kHigherLimitRow, kLimitValueAttr);
  TextScreen::PresentScreen(MainBuffer);
}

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
