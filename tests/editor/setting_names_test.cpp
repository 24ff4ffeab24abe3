// The names a setting is called by outside the form, all taken from its label.
#include "editor/setting_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const ShortText& text) {
  return std::string(reinterpret_cast<const char*>(text.chars), text.length);
}

// The length is passed as a uint8_t, so a name must stay under 256 bytes: one of 256 would arrive
// as length 0.
uint8_t Find(const std::string& name) {
  return Editor::FindSetting(reinterpret_cast<const uint8_t*>(name.data()),
                             static_cast<uint8_t>(name.size()));
}

TEST(SettingNamesTest, EachSettingHasAKeyAndANameFromItsLabel) {
  const char* const keys[] = {"mission", "nukes", "shield", "gun",
                              "speed",   "rapid", "spread", "mega"};
  const char* const names[] = {"Mission",  "Nukes",      "Shield Level", "Gun Power Up",
                               "Speed Up", "Rapid Fire", "Spread Shot",  "Mega Laser Parts"};
  // A setting added to the editor stops the build here until `keys` has its entry, which keeps the
  // loop from reading past that array.
  static_assert(sizeof keys / sizeof keys[0] == Editor::kSettingCount);
  for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
    SCOPED_TRACE(keys[i]);
    ShortText text;
    Editor::ShortKey(i, text);
    EXPECT_EQ(Text(text), keys[i]);
    // The same `text` is filled again, so the name has to replace the key and its length, not
    // follow it.
    Editor::SettingName(i, text);
    EXPECT_EQ(Text(text), names[i]);
  }
}

TEST(SettingNamesTest, ASettingIsFoundByItsKeyNameOrLabelInAnyCase) {
  struct Case {
    const char* name;
    uint8_t index;
  };
  // An index of kSettingCount means not found. Blanks at the end are ignored, so "mega " gives 7,
  // but a leading blank or a doubled one inside matches nothing, and neither does a part of a key
  // ("miss") or a longer word ("missions").
  const Case cases[] = {
      {"mission", 0},
      {"MISSION", 0},
      {"Mission   :", 0},
      {"shield level", 2},
      {"Shield Level (Game Max  4) :", 2},
      {"SPREAD SHOT  (GAME MAX  4) :", 6},
      {"mega", 7},
      {"Mega Laser Parts", 7},
      {"mega ", 7},
      {"", Editor::kSettingCount},
      {"shield  level", Editor::kSettingCount},
      {"miss", Editor::kSettingCount},
      {"missions", Editor::kSettingCount},
      {"Game Max", Editor::kSettingCount},
      {":", Editor::kSettingCount},
      {" mission", Editor::kSettingCount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Find(c.name), c.index);
  }
}

}  // namespace
