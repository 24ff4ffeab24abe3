// bmedit on a terminal: the PC that the core runs on, played by a POSIX terminal.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "editor/editor.h"
#include "platform/shared/command_line/answer.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/key_stream.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/speaker.h"
#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int kRefused = CommandLine::kStatusRefused;
constexpr long kLongestEscapeDelayMs = 10000;

// The PC that the terminal plays.
PcModel::State g_pc;

// A shell's command line has no habits beyond what every platform takes.
constexpr CommandLine::Habits kHabits = {
    .slash_help = false,
    .quote_for_last_backslash = false,
    .device_names = false,
    .backslash_separates = false,
};

// The help in a terminal's words: Ctrl-\ is the terminal's own break key, which the program
// takes for the PC's Ctrl-Break, and the manual page is installed with the program.
constexpr CommandLine::HelpTexts kHelpTexts = {
    .save_file = "userdata/users.dat",
    .backup_file = "userdata/USERS.DAT.BAK",
    .where =
        "GAME_DIR is the game's directory, the one that holds userdata/; its userdata\n"
        "directory or userdata/users.dat name it too. Without it, the current one.\n",
    .break_key = "Ctrl-\\ (Ctrl-Break)",
    .display = "terminal",
    .cannot_start = "cannot start on this terminal",
    .read_more = "More in the manual: man bmedit",
};

[[noreturn]] void Refuse(const char* reason) {
  fprintf(stderr, "bmedit: %s\n", reason);
  exit(kRefused);
}

// Whether `name` holds `part` (lower case), whatever the case of its letters. Compared by
// hand: strcasestr goes through the locale's case tables, which are pages of their own.
bool ContainsIgnoringCase(const char* name, const char* part) {
  for (; *name != '\0'; ++name) {
    size_t matched = 0;
    while (part[matched] != '\0' && (name[matched] | 0x20) == part[matched]) ++matched;
    if (part[matched] == '\0') return true;
  }
  return false;
}

// The locale's character set, from its name as POSIX picks it (LC_ALL, then LC_CTYPE, then
// LANG): UTF-8 when the name says so ("C.UTF-8", "en_US.utf8", "UTF-8"). Read from the name
// rather than by setlocale, which would load the locale's tables: a sixth of the program's
// memory and a good part of its start.
bool LocaleIsUtf8() {
  const char* name = getenv("LC_ALL");
  if (name == nullptr || *name == '\0') name = getenv("LC_CTYPE");
  if (name == nullptr || *name == '\0') name = getenv("LANG");
  if (name == nullptr) return false;
  return ContainsIgnoringCase(name, "utf-8") || ContainsIgnoringCase(name, "utf8");
}

// ESCDELAY, in milliseconds as curses programs take it; the default when unset or not a
// number.
uint32_t EscapeDelayMs() {
  const char* text = getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return KeyStream::kDefaultEscapeDelayMs;
  char* end = nullptr;
  const long value = strtol(text, &end, 10);
  if (*end != '\0' || value < 0 || value > kLongestEscapeDelayMs) {
    return KeyStream::kDefaultEscapeDelayMs;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

// bmedit [GAME_DIR]: the game directory becomes the current one, and the run is then the
// same as one started inside it.
int main(int argc, char** argv) {
  // Everything the command line decides comes before the terminal is looked at, so that
  // "bmedit --help | less" works.
  const int answered = CommandLine::Answer(argc, argv, kHabits, kHelpTexts);
  if (answered >= 0) return answered;
  if (!isatty(STDIN_FILENO)) Refuse("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) Refuse("standard output is not a terminal");
  const char* term = getenv("TERM");
  if (term == nullptr || *term == '\0') Refuse("TERM is not set, so the terminal is unknown");
  if (strcmp(term, "dumb") == 0) Refuse("the terminal is \"dumb\": it cannot show a full screen");

  const TerminalControl::Capabilities capabilities =
      TerminalControl::Probe(term, LocaleIsUtf8(), getenv("COLORTERM"));
  if (!TerminalControl::Save(STDIN_FILENO, STDOUT_FILENO, capabilities)) {
    Refuse("cannot read the terminal's settings");
  }
  if (!TerminalSignals::Install()) Refuse("cannot install the signal handlers");
  PcModel::Attach(g_pc);
  PcModel::PowerOn();
  PcModel::ArmBreak();  // the break key and the break signals count from the start
  KeyInput::Start(capabilities.utf8, EscapeDelayMs());
  Speaker::Start(STDIN_FILENO);
  if (!TerminalSession::Start(capabilities)) {
    TerminalControl::Restore();
    Refuse("the terminal refuses raw mode");
  }
  Editor::RunProgram();
}
