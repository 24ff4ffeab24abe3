/*
 * Derives the names a setting can be called by from its label in kSettings, and finds the setting
 * that a given name means. The names are built anew from the labels at each call, so the table
 * stays their one source. A search compares the short key, the name without its note and the whole
 * label, row by row, ignoring letter case. Indexes here count from 0, unlike the edit loop's,
 * which count from 1.
 */
#include "editor/setting_names.h"

#include "editor/fixed_text.h"

namespace Editor {
namespace {

// Folds ASCII letters only; code page 437 bytes from 128 up compare exactly.
uint8_t Lower(uint8_t ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<uint8_t>(ch + 32) : ch; }

// The label's first `length` characters without the blanks at their end.
void TrimmedPart(const FixedText& label, uint8_t length, ShortText& part) {
  while (length > 0 && label.chars[length - 1] == ' ') --length;
  part = ToShortText(FixedText{label.chars, length});
}

// The label up to its note ("(Game Max  4)") or its colon.
void NamePart(const FixedText& label, ShortText& name) {
  uint8_t end = 0;
  while (end < label.length && label.chars[end] != '(' && label.chars[end] != ':') ++end;
  // For "Level (Game Max  4)" the scan stops at 6, and trimming the blank before the note leaves
  // "Level".
  TrimmedPart(label, end, name);
}

bool SameIgnoringCase(const ShortText& text, const uint8_t* name, uint8_t length) {
  if (text.length != length) return false;
  for (uint8_t i = 0; i < length; ++i) {
    if (Lower(text.chars[i]) != Lower(name[i])) return false;
  }
  return true;
}

constexpr bool KeysDiffer() {
  // Two labels that began with the same word would make one short key name two settings.
  for (uint8_t a = 0; a < kSettingCount; ++a) {
    for (uint8_t b = static_cast<uint8_t>(a + 1); b < kSettingCount; ++b) {
      const FixedText& first = kSettings[a].label;
      const FixedText& second = kSettings[b].label;
      uint8_t i = 0;
      while (i < first.length && i < second.length && first.chars[i] != ' ' &&
             first.chars[i] == second.chars[i]) {
        ++i;
      }
      // The scan stopped at a blank, an end or the first difference. "Arm" and "Armor" stop at 3,
      // where only the first word ends, so they differ.
      const bool first_ends = i == first.length || first.chars[i] == ' ';
      const bool second_ends = i == second.length || second.chars[i] == ' ';
      if (first_ends && second_ends) return false;
    }
  }
  return true;
}
static_assert(KeysDiffer(), "two settings' labels begin with the same word");

}  // namespace

void ShortKey(uint8_t index, ShortText& key) {
  const FixedText& label = kSettings[index].label;
  key.length = 0;
  for (uint8_t i = 0; i < label.length && label.chars[i] != ' ' && label.chars[i] != ':'; ++i) {
    Text::AppendChar(key, Lower(static_cast<uint8_t>(label.chars[i])));
  }
}

void SettingName(uint8_t index, ShortText& name) { NamePart(kSettings[index].label, name); }

uint8_t FindSetting(const uint8_t* name, uint8_t length) {
  while (length > 0 && name[length - 1] == ' ') --length;
  for (uint8_t index = 0; index < kSettingCount; ++index) {
    ShortText candidate;
    ShortKey(index, candidate);
    if (SameIgnoringCase(candidate, name, length)) return index;
    SettingName(index, candidate);
    if (SameIgnoringCase(candidate, name, length)) return index;
    TrimmedPart(kSettings[index].label, kSettings[index].label.length, candidate);
    if (SameIgnoringCase(candidate, name, length)) return index;
  }
  // One past the last index means no match; test for it before indexing kSettings.
  return kSettingCount;
}

}  // namespace Editor
