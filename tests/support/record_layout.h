// The profile file's record as the tests see it: taken from the editor's own tables
// (editor/settings_table.h, editor/save_record.h), so that a setting added there reaches
// every test without a test to edit; and the usual profile file that most tests start from.
// The case table (tests/cases/program_cases.txt) pins the bytes themselves, offset by offset.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "editor/save_record.h"

namespace RecordLayout {

// The smallest profile file that holds the whole record: one past its last byte.
constexpr size_t kSmallestFile = Editor::kRecordEnd;
// The first setting of the form, Mission (stored counting from 0), and the last.
constexpr size_t kMission = 0;
constexpr size_t kLastSetting = Editor::kSettingCount - 1;

// The setting's name as its label gives it, without the label's note and colon:
// "Shield Level" of "Shield Level (Game Max  4) :".
std::string SettingName(size_t setting);
// The setting's name in the case table: its name in lower case, words joined by "-":
// "shield-level".
std::string SettingCaseName(size_t setting);
// The setting that a case table's name stands for: a setting's case name, "first-setting" or
// "last-setting" (the first and the last of the form); false for any other name.
bool FindSetting(const std::string& case_name, size_t& setting);

// `text` with each line break (CR, LF) and run of blanks read as one blank, as a reader reads
// a text wrapped anywhere.
std::string OnOneLine(const std::string& text);
// "" when `text` holds a list of every setting's name in the form's order, the names apart
// by ", ", " and " or ", and ", a line break or a run of blanks read as one blank; else the
// first name that its longest such list lacks.
std::string FirstUnlistedSetting(const std::string& text);
// The settings' count in English words as a text says "eight settings": "eight".
std::string SettingCountInWords();

// The bytes a save writes, the settings' and the forced ones, in the order of the file,
// which is also the order of the writes.
std::vector<size_t> WrittenOffsets();
// Whether a save writes the byte at `offset`.
bool SaveWrites(size_t offset);

// The settings a load of `bytes` gives. Pre: bytes.size() >= kSmallestFile.
Editor::SettingValues SettingsIn(const std::vector<uint8_t>& bytes);
// `bytes` with `settings` stored in their bytes as a save stores them (the low byte of each,
// less its bias), the forced bytes left as they are.
std::vector<uint8_t> WithSettings(std::vector<uint8_t> bytes,
                                  const Editor::SettingValues& settings);
// `bytes` as a save of `settings` leaves them: the settings stored, the forced bytes set.
std::vector<uint8_t> Saved(const std::vector<uint8_t>& bytes,
                           const Editor::SettingValues& settings);

// The usual profile file, as "profile from usual" of the case table makes it from
// tests/cases/usual.profile (a failure to read it is a test failure), and its settings.
std::vector<uint8_t> UsualProfile();
Editor::SettingValues UsualSettings();

}  // namespace RecordLayout
