// What decides the prompt at the end and what it says, apart from the console.
#include "platform/windows/close_prompt.h"

namespace ClosePrompt {
namespace {

// Win32 error numbers (winerror.h) of a refused open.
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorSharingViolation = 32;
constexpr uint16_t kErrorLockViolation = 33;

// Indexed by Hint.
constexpr HintText kHintTexts[] = {
    {"", ""},
    {"bmedit.exe looked for userdata\\users.dat in ",
     ".\r\n"
     "Copy bmedit.exe into the game's folder, the one that holds userdata, and\r\n"
     "start it there, or start it with that folder: bmedit \"C:\\Games\\Blast Moor\"\r\n"},
    {"users.dat is read-only: clear \"Read-only\" in its Properties, then start\r\n"
     "bmedit.exe again.\r\n",
     ""},
    {"Another program holds users.dat open, perhaps the game: close it, then start\r\n"
     "bmedit.exe again.\r\n",
     ""},
    {"Windows does not let you change users.dat: see the Security tab of its\r\n"
     "Properties (under Program Files, run bmedit.exe as administrator).\r\n",
     ""},
};
static_assert(sizeof kHintTexts / sizeof kHintTexts[0] == 5, "one text for each Hint");

}  // namespace

bool Wanted(uint32_t console_processes, bool input_is_console, bool output_is_console) {
  return console_processes == 1 && input_is_console && output_is_console;
}

Hint HintAfterRun(uint8_t status, bool open_tried, uint16_t open_error, bool read_only) {
  // Only a normal end reports a file it could not open; any other status has its own line.
  if (status != 0) return Hint::kNone;
  if (!open_tried) return Hint::kWrongFolder;
  if (open_error == 0) return Hint::kNone;
  if (read_only) return Hint::kReadOnly;
  if (open_error == kErrorSharingViolation || open_error == kErrorLockViolation) {
    return Hint::kInUse;
  }
  if (open_error == kErrorAccessDenied) return Hint::kAccessDenied;
  return Hint::kNone;
}

HintText TextOf(Hint hint) { return kHintTexts[static_cast<uint8_t>(hint)]; }

}  // namespace ClosePrompt
