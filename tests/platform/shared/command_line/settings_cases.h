// The settings commands' cases, shared by the suite on the simulated PC and the end-to-end
// suites (build/bmedit, bmedit.exe under Wine): what --set is given, what the form is typed,
// and what must come of it. The values come from the settings table, so that a limit changed
// there changes the cases with it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/game_dir.h"

namespace SettingsCases {

// A value typed into one setting's field (its index in Editor::kSettings), as --set gives it.
struct Typed {
  uint8_t setting;
  std::string value;
};

// --set's arguments, each "KEY=VALUE", and the values typed into the form for them in order.
struct SetCase {
  std::string name;
  std::vector<std::string> assignments;
  std::vector<Typed> typed;
};

// Values the form takes: every setting at both limits, the widest values (leading zeros to
// the field's width), a negative zero, keys spelt as names, labels and in capitals, a setting
// named twice, all eight in one run.
std::vector<SetCase> AcceptedCases();

// A command line that must be refused with exit status 2 and `error` in its one line on
// standard error, and nothing written or opened.
struct Refusal {
  std::string name;
  std::vector<std::string> arguments;
  std::string error;
};
// One past each limit, too wide for the field, not a number, an unknown key, a malformed
// KEY=VALUE, two commands at once.
std::vector<Refusal> Refusals();

// The stamp every case's file starts with: whole 100 ns, which Windows keeps too.
constexpr TestSupport::FileTime kStamp = {784042930, 123456700};

// The backup that a save keeps beside the file.
constexpr const char* kBackupFile = "userdata/USERS.DAT.BAK";

// What a run left: the file's bytes and stamp, the exit status, and the backup's bytes and
// stamp (none: empty and zero).
struct Left {
  std::vector<uint8_t> bytes;
  TestSupport::FileTime stamp;
  int status;
  std::vector<uint8_t> backup;
  TestSupport::FileTime backup_stamp;
};

// What `game` holds after a run that ended with `status`.
Left LeftIn(const TestSupport::GameDir& game, int status);

// The oracle: the form on the simulated PC, started on `start` (stamped kStamp) in a game
// directory of its own, with `typed` typed into the fields in order (each field emptied with
// Backspace first, reached with Down) and Esc.
Left SaveThroughTheForm(const std::vector<uint8_t>& start, const std::vector<Typed>& typed);

}  // namespace SettingsCases
