// bmedit.exe: the PC that the core runs on, played by the Windows console.
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/shared/command_line/answer.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/windows/close_prompt.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_title.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/win32.h"

namespace {

constexpr int kRefused = CommandLine::kStatusRefused;

PcModel::State g_pc;

// A Windows player's habits: "/?" for the help, the quote that the C runtime leaves of
// "C:\Games\Blast Moor\", device names.
constexpr CommandLine::Habits kHabits = {
    .slash_help = true,
    .quote_for_last_backslash = true,
    .device_names = true,
    .backslash_separates = true,
};

// The help in a Windows player's words, enough for one who copied only bmedit.exe: where it
// belongs, the console's own break key, and the README (which Windows has in place of manual
// pages) as further reading only.
constexpr CommandLine::HelpTexts kHelpTexts = {
    .save_file = "userdata\\users.dat",
    .backup_file = "userdata\\USERS.DAT.BAK",
    .where =
        "GAME_DIR is the game's folder, the one that holds userdata\\; without it, the\n"
        "current folder, which is bmedit.exe's own when it is double-clicked. So copy\n"
        "bmedit.exe into the game's folder and double-click it there, or start it with\n"
        "that folder, in quotes when a name in it has blanks:\n"
        "  bmedit \"C:\\Games\\Blast Moor\"\n"
        "users.dat, or its userdata folder, dropped on bmedit.exe names its game too.\n",
    .break_key = "Ctrl-Break",
    .display = "console window",
    .cannot_start = "cannot start in this console",
    .read_more = "Further reading: bmedit's README, section \"The Windows program: bmedit.exe\"",
};

[[noreturn]] void Refuse(const char* reason) {
  CommandLineHost::Write(CommandLineHost::Stream::kError, "bmedit: ");
  CommandLineHost::Write(CommandLineHost::Stream::kError, reason);
  CommandLineHost::Write(CommandLineHost::Stream::kError, "\n");
  ClosePrompt::Hold();
  ExitProcess(kRefused);
}

// The command line as UTF-8, answered as every program answers it.
int AnswerCommandLine(int argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8Text::FromWide(wide_argv[i]));
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return CommandLine::Answer(argc, argv.data(), kHabits, kHelpTexts);
}

// A crash gives the console back before Windows reports it and ends the program.
LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  ConsoleTitle::Restore();
  ConsoleScreen::Restore();
  ConsoleInput::Restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

// bmedit [GAME_DIR]: the game directory becomes the current one, and the run is then the
// same as one started inside it. The arguments come as UTF-16, so that any path is reached.
// Every end holds a console window of the program's own open until a key is pressed.
int wmain(int argc, wchar_t** argv) {
  ClosePrompt::Note();
  // Everything the command line decides comes before the console is looked at, so that
  // "bmedit --help > help.txt" works.
  const int answered = AnswerCommandLine(argc, argv);
  if (answered >= 0) {
    ClosePrompt::Hold();
    return answered;
  }
  if (!ConsoleInput::Start()) Refuse("there is no console to run in");
  SetUnhandledExceptionFilter(OnCrash);
  if (!ConsoleScreen::Start()) {
    ConsoleInput::Restore();
    Refuse("the console refuses a screen buffer of the program's own");
  }
  // A console without a title to give back keeps its own.
  ConsoleTitle::Set(Editor::kTitle.chars, Editor::kTitle.length);
  PcModel::Attach(g_pc);
  PcModel::PowerOn();
  Editor::RunProgram();
}
