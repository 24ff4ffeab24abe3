// The settings form's drawing: the help panel, the settings and the limits panel.
#include "editor/settings_form.h"

#include "editor/editor.h"
#include "editor/fixed_text.h"
#include "textscreen/text_screen.h"

namespace Editor {
namespace {

// Checks each row of kSettings at compile time. A label starts at column 0, so its length is the
// first column after it, and the strict comparison keeps a blank before the value: the 28
// characters of the Shield Level label fill columns 0 to 27, and its value starts at 29.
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
    {46, kLowerLimitRow, kLimitLabelAttr, Fixed("Lower Limit  =")},
    {46, kHigherLimitRow, kLimitLabelAttr, Fixed("Higher Limit =")},
};
// A hex escape takes in every hex digit that follows it, so the blank after \x18 is what ends it.
// The first of the two lines counts 2 + 1 + 6 + 24 = 33 characters.
static_assert(kHelpPanel[2].text.length == 33 && kHelpPanel[3].text.length == 29,
              "the arrow lines keep their widths");

// Every text of the panel stays on the screen and clear of the limit values it labels.
constexpr bool PanelFitsTheScreen() {
  for (const PanelText& line : kHelpPanel) {
    if (unsigned{line.column} + line.text.length > TextScreen::kColumns) return false;
    if (line.row >= TextScreen::kRows) return false;
    // Both limit labels are 14 characters long and fill columns 46 to 59, which leaves one blank
    // before the limit at 61.
    if ((line.row == kLowerLimitRow || line.row == kHigherLimitRow) &&
        unsigned{line.column} + line.text.length >= kLimitColumn)
      return false;
  }
  return unsigned{kLimitColumn} + kLimitWidth <= TextScreen::kColumns;
}
static_assert(PanelFitsTheScreen(), "a help text runs off the screen or into a limit");

constexpr CellAttr kLabelAttr = 15;      // white on black
constexpr CellAttr kLimitValueAttr = 4;  // red on black
constexpr CellAttr kLimitClearAttr = 7;  // light grey on black
constexpr FixedText kLimitBlank = Fixed("     ");
static_assert(kLimitBlank.length == kLimitWidth, "the blank clears the whole span");

}  // namespace

void DrawHelpPanel() {
  for (const PanelText& line : kHelpPanel) {
    TextScreen::WriteText(MainBuffer, ToShortText(line.text), line.column, line.row, line.attribute,
                          false);
  }
}

// One index serves both arrays, so settings.values must be in the order of kSettings. WriteNumber
// gets no width: a loaded Nukes value of 200 takes columns 12 to 14, although its field has two
// cells.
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

void ShowLimits(const SettingRow& field) {
  // EditNumber draws into a buffer of its own, so MainBuffer may lack the last edit; presenting it
  // without this capture would put the old value back on the display.
  TextScreen::CaptureScreen(MainBuffer);
  const ShortText blank = ToShortText(kLimitBlank);
  // For Nukes these are columns 14 to 18; no row's blanks pass column 36, short of the help panel
  // at 44.
  TextScreen::WriteText(MainBuffer, blank, static_cast<uint8_t>(field.value_column + field.width),
                        field.row, kBlankAttribute, false);
  TextScreen::WriteText(MainBuffer, blank, kLimitColumn, kLowerLimitRow, kLimitClearAttr, false);
  TextScreen::WriteText(MainBuffer, blank, kLimitColumn, kHigherLimitRow, kLimitClearAttr, false);
  // The casts keep a limit only from 0 to 255, which every row of kSettings meets; 300 would show
  // as 44.
  TextScreen::WriteNumber(MainBuffer, static_cast<uint8_t>(field.lower), kLimitColumn,
                          kLowerLimitRow, kLimitValueAttr);
  TextScreen::WriteNumber(MainBuffer, static_cast<uint8_t>(field.upper), kLimitColumn,
                          kHigherLimitRow, kLimitValueAttr);
  TextScreen::PresentScreen(MainBuffer);
}

}  // namespace Editor
