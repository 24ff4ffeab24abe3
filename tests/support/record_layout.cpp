/*
 * Derives what tests expect of the profile file from the editor's setting and forced-byte tables,
 * and works out setting names from the form's labels. The label text feeds the case names, the
 * lookup by case name and the check for a complete list in prose. The tables' offsets and biases
 * drive both directions of the byte conversion, so reading and storing stay inverse for values
 * whose stored form fits a byte. Apart from constant word lists no state is kept: names and
 * offsets are worked out anew on each call.
 */
#include "tests/support/record_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>

#include "tests/support/case_table.h"

namespace RecordLayout {

std::string SettingName(size_t setting) {
  const Editor::FixedText& label = Editor::kSettings[setting].label;
  std::string name(label.chars, label.length);
  // With neither character in the label, find_first_of gives npos and the whole label stays.
  name = name.substr(0, name.find_first_of("(:"));
  // Drops the padding before the note or colon; for an all-blank name npos + 1 wraps to 0, giving
  // "".
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::string SettingCaseName(size_t setting) {
  std::string name = SettingName(setting);
  for (char& ch : name) {
    // The cast to unsigned char matters: tolower is undefined for a negative char.
    ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return name;
}

bool FindSetting(const std::string& case_name, size_t& setting) {
  if (case_name == "first-setting" || case_name == "last-setting") {
    setting = case_name == "first-setting" ? 0 : kLastSetting;
    return true;
  }
  // On no match `setting` keeps the value the caller gave it.
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    if (case_name != SettingCaseName(i)) continue;
    setting = i;
    return true;
  }
  return false;
}

std::string OnOneLine(const std::string& text) {
  std::string flat;
  for (char ch : text) {
    const bool blank = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
    if (!blank) {
      // Leading blanks vanish because `flat` is still empty, but a trailing run leaves one blank.
      flat += ch;
    } else if (!flat.empty() && flat.back() != ' ') {
      flat += ' ';
    }
  }
  return flat;
}

std::string FirstUnlistedSetting(const std::string& text) {
  const std::string flat = OnOneLine(text);
  // A list: the names one after another, each apart from the one before by one of these.
  static const char* const kSeparators[] = {", and ", ", ", " and "};
  size_t best = 0;
  // Tries each place where the first name occurs, since an earlier mention may stand outside the
  // list.
  for (size_t at = flat.find(SettingName(0)); at != std::string::npos;
       at = flat.find(SettingName(0), at + 1)) {
    size_t listed = 1;
    size_t next = at + SettingName(0).size();
    for (; listed < Editor::kSettingCount; ++listed) {
      const std::string name = SettingName(listed);
      bool found = false;
      for (const char* separator : kSeparators) {
        const std::string follows = separator + name;
        // compare clips at the end of `flat`, so a text that stops short simply does not match.
        if (flat.compare(next, follows.size(), follows) != 0) continue;
        next += follows.size();
        found = true;
        break;
      }
      if (!found) break;
    }
    if (listed == Editor::kSettingCount) return "";
    best = std::max(best, listed);
  }
  // The count of names listed is also the index of the first one lacking: after "Mission, Nukes"
  // it is 2, the third setting. Without the first name it stays 0.
  return SettingName(best);
}

std::string SettingCountInWords() {
  static const char* const kWords[] = {
      "no",   "one", "two",    "three",  "four",     "five",     "six",     "seven",  "eight",
      "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen"};
  const size_t count = Editor::kSettingCount;
  return count < std::size(kWords) ? kWords[count] : std::to_string(count);
}

std::vector<size_t> WrittenOffsets() {
  std::vector<size_t> offsets;
  for (const Editor::SettingRow& setting : Editor::kSettings) {
    offsets.push_back(static_cast<size_t>(setting.offset));
  }
  for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
    offsets.push_back(static_cast<size_t>(forced.offset));
  }
  // The two tables are gathered one after the other, so only the sort gives file order.
  std::sort(offsets.begin(), offsets.end());
  return offsets;
}

bool SaveWrites(size_t offset) {
  const std::vector<size_t> written = WrittenOffsets();
  return std::find(written.begin(), written.end(), offset) != written.end();
}

Editor::SettingValues SettingsIn(const std::vector<uint8_t>& bytes) {
  Editor::SettingValues settings{};
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    const Editor::SettingRow& setting = Editor::kSettings[i];
    // With a bias of 1, a stored 3 reads as 4. at() throws on a file too short for the offset.
    settings.values[i] = bytes.at(static_cast<size_t>(setting.offset)) + int32_t{setting.bias};
  }
  return settings;
}

std::vector<uint8_t> WithSettings(std::vector<uint8_t> bytes,
                                  const Editor::SettingValues& settings) {
  for (size_t i = 0; i < Editor::kSettingCount; ++i) {
    const Editor::SettingRow& setting = Editor::kSettings[i];
    bytes.at(static_cast<size_t>(setting.offset)) =
        static_cast<uint8_t>(static_cast<uint32_t>(settings.values[i] - setting.bias) & 0xFF);
  }
  return bytes;
}

std::vector<uint8_t> Saved(const std::vector<uint8_t>& bytes,
                           const Editor::SettingValues& settings) {
  std::vector<uint8_t> saved = WithSettings(bytes, settings);
  // Applied after the settings, so a forced value would win at a shared offset.
  for (const Editor::ForcedByte& forced : Editor::kForcedBytes) {
    saved.at(static_cast<size_t>(forced.offset)) = forced.value;
  }
  return saved;
}

std::vector<uint8_t> UsualProfile() {
  CaseTable::Profile profile;
  const std::string error = CaseTable::LoadNamedProfile("usual", profile);
  if (!error.empty()) ADD_FAILURE() << error;
  if (profile.bytes.size() < kSmallestFile) {
    ADD_FAILURE() << "the usual profile file does not hold the record";
    // ADD_FAILURE does not stop the test, so zero padding keeps later at() calls in range.
    profile.bytes.resize(kSmallestFile);
  }
  return profile.bytes;
}

Editor::SettingValues UsualSettings() { return SettingsIn(UsualProfile()); }

}  // namespace RecordLayout
