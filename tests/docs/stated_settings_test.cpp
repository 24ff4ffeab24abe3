// What the texts say of the settings, against the settings table (editor/settings_table.h)
// and the record (editor/save_record.h): every text that lists the settings lists them all,
// in the form's order, with their count in words; the tables of the record give each byte
// its offset. A setting added to the table fails here, naming each text to change.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "editor/save_record.h"
#include "tests/support/record_layout.h"

namespace {

std::string Read(const std::string& relative) {
  std::ifstream file(std::string(BMEDIT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The texts that list the settings for a reader. The help lists them too, and its suites
// (tests/terminal/command_line_test.cpp, the Windows program's) check it as it is printed.
constexpr const char* kListingTexts[] = {"README.md", "man/bmedit.1", "packaging/CMakeLists.txt",
                                         "docs/maintaining.md"};

// An offset as the texts write it: "29 (0x1D)".
std::string OffsetText(int32_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "%d (0x%02X)", int{offset}, unsigned(offset));
  return text;
}

TEST(StatedSettings, EveryListNamesEverySettingInTheFormsOrder) {
  for (const char* name : kListingTexts) {
    const std::string text = Read(name);
    ASSERT_FALSE(text.empty()) << name << " is missing";
    EXPECT_EQ(RecordLayout::FirstUnlistedSetting(text), "")
        << name << " does not list this setting in the form's order";
  }
}

// "eight settings", as many as the table holds, wherever a text counts them all.
TEST(StatedSettings, TheirCountInWordsIsTheTables) {
  const std::regex counted(
      "\\b(one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)[ \\n]+settings\\b");
  for (const char* name : kListingTexts) {
    const std::string text = Read(name);
    int stated = 0;
    for (std::sregex_iterator match(text.begin(), text.end(), counted), end; match != end;
         ++match) {
      // "the other six settings" counts a part of them.
      const size_t at = static_cast<size_t>(match->position());
      if (at >= 6 && text.compare(at - 6, 6, "other ") == 0) continue;
      ++stated;
      EXPECT_EQ((*match)[1].str(), RecordLayout::SettingCountInWords())
          << name << ": \"" << match->str() << "\"";
    }
    if (std::string(name) != "docs/maintaining.md") {
      EXPECT_GT(stated, 0) << name << " never counts the settings";
    }
  }
}

// The manual page's table of the bytes: each setting's row, with its offset.
TEST(StatedSettings, TheManualsRecordTableHasEverySettingsOffset) {
  const std::string manual = Read("man/bmedit.1");
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    const std::string row =
        "\n" + OffsetText(Editor::kSettings[i].offset) + ";" + RecordLayout::SettingName(i) + ";";
    EXPECT_NE(manual.find(row), std::string::npos) << "man/bmedit.1 lacks the row" << row;
  }
}

// The guide's table of the record: every byte that the program reads or writes, and the
// record's end, as the tables have them.
TEST(StatedSettings, TheGuidesRecordTableIsTheRecord) {
  const std::string guide = Read("docs/maintaining.md");
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    const std::string row = "\n| " + OffsetText(Editor::kSettings[i].offset) + " | " +
                            RecordLayout::SettingName(i) + " |";
    EXPECT_NE(guide.find(row), std::string::npos) << "docs/maintaining.md lacks the row" << row;
  }
  for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
    char value[16];
    std::snprintf(value, sizeof value, "%u (0x%02X)", unsigned{forced.value},
                  unsigned{forced.value});
    const std::string row =
        "\n| " + OffsetText(forced.offset) + " | forced | not read | " + value + " |";
    EXPECT_NE(guide.find(row), std::string::npos) << "docs/maintaining.md lacks the row" << row;
  }
  const std::string end = "`kRecordEnd`, now " + std::to_string(Editor::kRecordEnd);
  EXPECT_NE(guide.find(end), std::string::npos) << "docs/maintaining.md does not say " << end;
}

}  // namespace
