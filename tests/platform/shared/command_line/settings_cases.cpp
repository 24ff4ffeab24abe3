/*
 * Builds the command lines that --set must take or refuse, and produces the result an accepted one
 * is compared with by driving the form on the simulated PC. A SetCase carries its values twice, as
 * KEY=VALUE words and as text to type, so both routes can start from the same bytes.
 * SaveThroughTheForm turns the typed values into keys, runs the editor and passes its directory to
 * LeftIn, which serves equally for a directory where the real program ran. The index in
 * Editor::kSettings ties the two routes together: it selects the row and is the field's place in
 * the Down order.
 */
#include "tests/platform/shared/command_line/settings_cases.h"

#include <unistd.h>

#include "editor/editor.h"
#include "editor/setting_names.h"
#include "editor/settings_table.h"
#include "platform/sim/sim_pc.h"

namespace SettingsCases {
namespace {

// The text is copied by its stored length, so no terminator is needed.
std::string Key(uint8_t setting) {
  ShortText key;
  Editor::ShortKey(setting, key);
  return std::string(reinterpret_cast<const char*>(key.chars), key.length);
}

std::string Name(uint8_t setting) {
  ShortText name;
  Editor::SettingName(setting, name);
  return std::string(reinterpret_cast<const char*>(name.chars), name.length);
}

std::string Upper(std::string text) {
  for (char& ch : text) ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 32) : ch;
  return text;
}

SetCase One(const std::string& name, uint8_t setting, const std::string& value,
            const std::string& key) {
  return SetCase{name, {key + "=" + value}, {{setting, value}}};
}

// A scan code, pushed as an extended key; the two below are pushed as characters.
constexpr uint8_t kDownScan = 0x50;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEsc = 27;

}  // namespace

std::vector<SetCase> AcceptedCases() {
  std::vector<SetCase> cases;
  for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
    const Editor::SettingRow& row = Editor::kSettings[i];
    const std::string key = Key(i);
    const std::string lower = std::to_string(row.lower);
    const std::string upper = std::to_string(row.upper);
    cases.push_back(One(key + "-lower", i, lower, key));
    cases.push_back(One(key + "-upper", i, upper, key));
    // The widest text the field holds: the lower limit with leading zeros.
    cases.push_back(
        One(key + "-widest", i, std::string(row.width - lower.size(), '0') + lower, key));
  }
  // Minus zero counts as 0, which the limits of Nukes (0 to 21) admit.
  cases.push_back(One("negative-zero", 1, "-0", Key(1)));
  cases.push_back(One("by-name", 2, "4", Name(2)));
  cases.push_back(One("by-label", 6, "3", "spread shot  (game max  4) :"));
  cases.push_back(One("in-capitals", 7, "2", Upper(Key(7))));
  // Both values go into the same field, the second after the first is erased, so 17 is what stays.
  cases.push_back(SetCase{"named-twice", {"nukes=4", "nukes=17"}, {{1, "4"}, {1, "17"}}});
  SetCase all{"all-eight", {}, {}};
  for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
    const std::string value = std::to_string(Editor::kSettings[i].upper - 1);
    all.assignments.push_back(Key(i) + "=" + value);
    all.typed.push_back({i, value});
  }
  cases.push_back(all);
  // In another order than the form's: the form is typed in the order given.
  cases.push_back(SetCase{
      "out-of-order", {"mega=3", "mission=19", "gun=200"}, {{7, "3"}, {0, "19"}, {3, "200"}}});
  return cases;
}

std::vector<Refusal> Refusals() {
  std::vector<Refusal> refusals;
  for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
    const Editor::SettingRow& row = Editor::kSettings[i];
    const std::string key = Key(i);
    // Built from the table, whereas the messages spelt out below must be edited by hand when a
    // limit or name changes.
    const std::string limits = Name(i) + " takes a whole number from " + std::to_string(row.lower) +
                               " to " + std::to_string(row.upper);
    refusals.push_back(
        {key + "-below", {"--set", key + "=" + std::to_string(row.lower - 1)}, limits});
    refusals.push_back(
        {key + "-above", {"--set", key + "=" + std::to_string(row.upper + 1)}, limits});
    // One digit too many but a small number: a field two wide gets 001, which for Nukes lies
    // within the limits, so only the width can refuse it.
    refusals.push_back(
        {key + "-too-wide", {"--set", key + "=" + std::string(row.width, '0') + "1"}, limits});
  }
  // The empty value still has its equals sign, so it fails as a number and not as a malformed
  // KEY=VALUE.
  for (const char* value : {"", "x", "1.5", "+3", "--5", "3 ", "-"}) {
    refusals.push_back({std::string("not-a-number '") + value + "'",
                        {"--set", std::string("nukes=") + value},
                        "Nukes takes a whole number from 0 to 21"});
  }
  refusals.push_back({"unknown-key", {"--set", "lives=3"}, "no setting is called 'lives'"});
  refusals.push_back({"unknown-get", {"--get", "lives"}, "no setting is called 'lives'"});
  refusals.push_back({"no-equals", {"--set", "nukes"}, "--set takes KEY=VALUE, not 'nukes'"});
  refusals.push_back({"no-key", {"--set", "=3"}, "--set takes KEY=VALUE, not '=3'"});
  refusals.push_back({"no-value-given", {"--set"}, "--set needs KEY=VALUE"});
  refusals.push_back({"two-commands", {"--list", "--get", "nukes"}, "one of --list"});
  // The valid nukes=5 comes first to show that one bad value refuses the whole line.
  refusals.push_back({"a-good-then-a-bad",
                      {"--set", "nukes=5", "--set", "mega=4"},
                      "Mega Laser Parts takes a whole number from 0 to 3"});
  refusals.push_back({"other-option", {"--list", "--help"}, "'--help' does not go with"});
  return refusals;
}

Left SaveThroughTheForm(const std::vector<uint8_t>& start, const std::vector<Typed>& typed) {
  TestSupport::GameDir game;
  game.WriteProfile(start);
  // Set after the write, which would itself move the stamp.
  game.SetModificationTime(TestSupport::kProfileFile, kStamp);
  game.Enter();
  SimPc::PowerOn();
  uint8_t field = 0;
  for (const Typed& value : typed) {
    // The field carries over between values and Down wraps from last to first: for settings 7, 0,
    // 3 that is seven presses, then one, then three. A setting outside the table would never be
    // reached and the loop would not end.
    for (; field != value.setting;
         field = static_cast<uint8_t>((field + 1) % Editor::kSettingCount)) {
      SimPc::PushExtended(kDownScan);
    }
    for (uint8_t i = 0; i < Editor::kSettings[field].width; ++i) SimPc::PushCharacter(kBackspace);
    for (const char ch : value.value) SimPc::PushCharacter(static_cast<uint8_t>(ch));
  }
  SimPc::PushCharacter(kEsc);
  // All keys, Esc last, are queued before the run starts.
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  // A run that did not end gives -1, so it can't pass for a clean exit with 0.
  Left left = LeftIn(game, end.ended ? SimPc::Machine().exit_status : -1);
  game.Leave();
  return left;
}

Left LeftIn(const TestSupport::GameDir& game, int status) {
  Left left{game.ReadProfile(), game.ModificationTime(TestSupport::kProfileFile), status, {}, {}};
  const std::string backup = game.PathOf(kBackupFile);
  // A missing backup is a valid outcome, so it is looked for before being read.
  if (access(backup.c_str(), F_OK) == 0) {
    left.backup = game.ReadFile(kBackupFile);
    left.backup_stamp = game.ModificationTime(kBackupFile);
  }
  return left;
}

}  // namespace SettingsCases
