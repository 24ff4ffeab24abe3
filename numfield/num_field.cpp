#include "numfield/num_field.h"

#include "common/short_text.h"
#include "numfield/field_text.h"
#include "numfield/keyboard.h"
#include "platform/platform.h"
#include "textscreen/text_screen.h"
#include "textscreen/video_cursor.h"

namespace NumField {
namespace {

// What a key does to the field. The key tables below map every key onto one of these.
enum KeyAction : uint8_t {
  kIgnore,      // nothing, no sound
  kBeep,        // ErrorBeep, nothing else
  kLeave,       // sets the exit code of the rule; Abort leaves without the range test
  kBackspace,   // deletes the character before the cursor
  kDelete,      // deletes the character at the cursor
  kDigit,       // types the digit
  kMinus,       // types a minus sign, accepted only at the start
  kHome,        // cursor to the start
  kEnd,         // cursor to the end
  kLeft,        // cursor one back
  kRight,       // cursor one on
  kToggleMode,  // Ins: insert <-> overwrite
};

struct KeyRule {
  KeyAction action;
  uint8_t exit_code;  // for kLeave
};

// Keys with a character code, by ranges of codes 1 to 255 (0 introduces an extended key).
struct CharacterRange {
  uint8_t first;
  uint8_t last;
  KeyRule rule;
};

constexpr CharacterRange kCharacterKeys[] = {
    {1, 2, {kIgnore, 0}},           // Ctrl-A, Ctrl-B
    {3, 3, {kLeave, kAbort}},       // Ctrl-C
    {4, 7, {kIgnore, 0}},           // other control codes
    {8, 8, {kBackspace, 0}},        // Backspace
    {9, 9, {kLeave, kNext}},        // Tab
    {10, 12, {kIgnore, 0}},         // other control codes
    {13, 13, {kLeave, kNext}},      // Enter
    {14, 26, {kIgnore, 0}},         // other control codes
    {27, 27, {kLeave, kSaveQuit}},  // Esc
    {28, 31, {kIgnore, 0}},         // other control codes
    {32, 44, {kBeep, 0}},           // space, punctuation, plus sign
    {45, 45, {kMinus, 0}},          // minus sign
    {46, 47, {kBeep, 0}},           // full stop, slash
    {48, 57, {kDigit, 0}},          // digits 0 to 9
    {58, 255, {kBeep, 0}},          // letters, punctuation, code page 437 graphics
};

// The ranges follow one another without gap or overlap from 1 to 255.
constexpr bool CoversEveryCharacter() {
  unsigned next = 1;
  for (const CharacterRange& range : kCharacterKeys) {
    if (range.first != next || range.last < range.first) return false;
    next = unsigned{range.last} + 1;
  }
  return next == 256;
}
static_assert(CoversEveryCharacter(), "every character code 1 to 255 needs exactly one rule");

// Keys without a character code, by BIOS scan code; every scan code not listed is ignored.
struct ExtendedKey {
  uint8_t scan_code;
  KeyRule rule;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {71, {kHome, 0}},           // Home
    {72, {kLeave, kPrev}},      // Up
    {73, {kLeave, kPageUp}},    // PgUp
    {75, {kLeft, 0}},           // Left
    {77, {kRight, 0}},          // Right
    {79, {kEnd, 0}},            // End
    {80, {kLeave, kNext}},      // Down
    {81, {kLeave, kPageDown}},  // PgDn
    {82, {kToggleMode, 0}},     // Ins
    {83, {kDelete, 0}},         // Del
};
static_assert(sizeof kExtendedKeys / sizeof kExtendedKeys[0] == 10, "ten extended keys act");

constexpr KeyRule kIgnoredKey{kIgnore, 0};

KeyRule RuleForCharacter(uint8_t code) {
  for (const CharacterRange& range : kCharacterKeys) {
    if (code >= range.first && code <= range.last) return range.rule;
  }
  return kIgnoredKey;
}

KeyRule RuleForScanCode(uint8_t scan_code) {
  for (const ExtendedKey& key : kExtendedKeys) {
    if (key.scan_code == scan_code) return key.rule;
  }
  return kIgnoredKey;
}

// Cursor shapes, in scan lines of an 8-line cell.
constexpr uint8_t kUnderlineStart = 6;
constexpr uint8_t kBlockStart = 0;
constexpr uint8_t kCursorEnd = 7;

constexpr uint16_t kBeepFrequencyHz = 400;
constexpr uint16_t kBeepMs = 100;

ScreenBuffer g_field_buffer = nullptr;
uint8_t g_overwrite_mode = 0;

// One EditNumber call: where the field is, how it looks, and the text being edited.
struct Field {
  uint8_t width;
  uint8_t column;
  uint8_t row;
  CellAttr attribute;
  uint8_t fill;
  ShortText text;
  uint8_t cursor;  // 0 (before the first character) to text.length
  bool redraw;
};

void ErrorBeep() {
  Platform::ToneOn(kBeepFrequencyHz);
  Platform::WaitMs(kBeepMs);
  Platform::ToneOff();
}

// Draws `shown` followed by fill characters, exactly `width` cells from the field's column.
void DrawWholeField(const Field& field, const ShortText& shown) {
  ShortText cells;
  cells.length = field.width;
  for (uint8_t i = 0; i < field.width; ++i) {
    cells.chars[i] = i < shown.length ? shown.chars[i] : field.fill;
  }
  TextScreen::WriteText(g_field_buffer, cells, field.column, field.row, field.attribute, false);
  TextScreen::PresentScreen(g_field_buffer);
}

// Draws the character at text position `position` alone.
void DrawOneCharacter(const Field& field, uint8_t position) {
  const unsigned x = unsigned{field.column} + position;
  if (x <= TextScreen::kLastColumn) {
    ShortText cell;
    cell.length = 1;
    cell.chars[0] = field.text.chars[position];
    TextScreen::WriteText(g_field_buffer, cell, static_cast<uint8_t>(x), field.row, field.attribute,
                          false);
  }
  TextScreen::PresentScreen(g_field_buffer);
}

// Shows the editing position with the hardware cursor; outside the 80x25 screen the cursor
// stays where it is.
void PlaceCursor(const Field& field) {
  const unsigned x = unsigned{field.column} + field.cursor;
  if (x >= TextScreen::kColumns || field.row >= TextScreen::kRows) return;
  Platform::VideoSetCursorPosition(field.row, static_cast<uint8_t>(x));
}

void InsertAt(ShortText& text, uint8_t position, uint8_t ch) {
  for (uint8_t i = text.length; i > position; --i) text.chars[i] = text.chars[i - 1];
  text.chars[position] = ch;
  text.length = static_cast<uint8_t>(text.length + 1);
}

void RemoveAt(ShortText& text, uint8_t position) {
  for (uint8_t i = position; i + 1 < text.length; ++i) text.chars[i] = text.chars[i + 1];
  text.length = static_cast<uint8_t>(text.length - 1);
}

void TypeDigit(Field& field, uint8_t digit) {
  ShortText& text = field.text;
  const bool at_end = field.cursor == text.length;
  if (!at_end && g_overwrite_mode == 1) {
    // Overwriting inside the text never changes its length, so a full text takes it too.
    text.chars[field.cursor] = digit;
    DrawOneCharacter(field, field.cursor);
  } else if (text.length >= field.width) {
    return;  // full: insert mode, or the cursor after the last character
  } else if (at_end) {
    Text::AppendChar(text, digit);
    DrawOneCharacter(field, field.cursor);
  } else {
    InsertAt(text, field.cursor, digit);
    field.redraw = true;
  }
  ++field.cursor;
}

// A minus sign only counts at the start; no test for one already there, so Home and a second
// minus in insert mode give a text that converts to 0.
void TypeMinus(Field& field) {
  ShortText& text = field.text;
  if (field.cursor > 0) return;
  if (g_overwrite_mode == 1 && text.length > 0) {
    text.chars[0] = '-';
    DrawOneCharacter(field, 0);
  } else if (text.length < field.width) {
    InsertAt(text, 0, '-');
    field.redraw = true;
  } else {
    return;
  }
  field.cursor = 1;
}

void ToggleMode() {
  if (g_overwrite_mode == 1) {
    g_overwrite_mode = 0;
    VideoCursor::SetCursorShape(kUnderlineStart, kCursorEnd);
  } else {
    g_overwrite_mode = 1;
    VideoCursor::SetCursorShape(kBlockStart, kCursorEnd);
  }
}

// Acts on one key; returns the exit code the key asks for (0 while editing goes on).
uint8_t ApplyKey(Field& field, KeyRule rule, uint8_t code) {
  switch (rule.action) {
    case kIgnore:
      break;
    case kBeep:
      ErrorBeep();
      break;
    case kLeave:
      return rule.exit_code;
    case kBackspace:
      if (field.cursor > 0) {
        RemoveAt(field.text, static_cast<uint8_t>(field.cursor - 1));
        --field.cursor;
        field.redraw = true;
      }
      break;
    case kDelete:
      if (field.cursor < field.text.length) {
        RemoveAt(field.text, field.cursor);
        field.redraw = true;
      }
      break;
    case kDigit:
      TypeDigit(field, code);
      break;
    case kMinus:
      TypeMinus(field);
      break;
    case kHome:
      field.cursor = 0;
      break;
    case kEnd:
      field.cursor = field.text.length;
      break;
    case kLeft:
      if (field.cursor > 0) --field.cursor;
      break;
    case kRight:
      if (field.cursor < field.text.length) ++field.cursor;
      break;
    case kToggleMode:
      ToggleMode();
      break;
  }
  return kEditing;
}

}  // namespace

void InitNumField() { TextScreen::AllocScreen(g_field_buffer); }

uint8_t OverwriteMode() { return g_overwrite_mode; }

FieldExit EditNumber(int32_t& value, const FieldDescription& description) {
  TextScreen::CaptureScreen(g_field_buffer);
  uint8_t exit_code = kEditing;

  Field field;
  field.width = description.width;
  field.column = description.column;
  field.row = description.row;
  field.attribute = TextScreen::MakeAttr(description.foreground, description.background);
  field.fill = description.fill;
  field.redraw = true;
  EnteredText(value, field.width, field.text);
  field.cursor = field.text.length;

  while (exit_code == kEditing) {
    if (field.redraw) {
      field.redraw = false;
      DrawWholeField(field, field.text);
    }
    PlaceCursor(field);
    const uint8_t code = ReadKeyCode();
    const KeyRule rule = code == 0 ? RuleForScanCode(ReadKeyCode()) : RuleForCharacter(code);
    exit_code = ApplyKey(field, rule, code);
    if (exit_code == kEditing || exit_code == kAbort) continue;
    const int32_t number = ConvertText(field.text);
    if (number < description.lower || number > description.higher) {
      exit_code = kEditing;
      ErrorBeep();
    }
  }

  value = ConvertText(field.text);
  // A text with leading zeros is shown as the number it stands for: 007 becomes 7.
  if (field.text.length > 0 && field.text.chars[0] == '0') {
    ShortText shown;
    Text::FormatDecimal(value, shown);
    DrawWholeField(field, shown);
  }
  return static_cast<FieldExit>(exit_code);
}

void ResetNumField() {
  g_field_buffer = nullptr;
  g_overwrite_mode = 0;
  ResetKeyboard();
}

}  // namespace NumField
