// bmedit.exe: the PC that the core runs on, played by the Windows console.
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/command_line/command_line.h"
#include "platform/command_line/settings_commands.h"
#include "platform/pc/pc_model.h"
#include "platform/windows/close_prompt.h"
#include "platform/windows/console_input.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_title.h"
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
};

// The help in a Windows player's words, enough for one who copied only bmedit.exe: where it
// belongs, the console's own break key, and the README (which Windows has in place of manual
// pages) as further reading only.
constexpr CommandLine::HelpTexts kHelpTexts = {
    .save_file = "userdata\\users.dat",
    .where =
        "GAME_DIR is the game's folder, the one that holds userdata\\; without it, the\n"
        "current folder, which is bmedit.exe's own when it is double-clicked. So copy\n"
        "bmedit.exe into the game's folder and double-click it there, or start it with\n"
        "that folder, in quotes when a name in it has blanks:\n"
        "  bmedit \"C:\\Games\\Blast Moor\"\n",
    .break_key = "Ctrl-Break",
    .display = "console window",
    .cannot_start = "cannot start in this console",
    .read_more = "Further reading: bmedit's README, section \"The Windows program: bmedit.exe\"",
};

std::string Utf8(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}

std::wstring Wide(const std::string& utf8) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  if (size <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// The system's own wording of `error`, without its closing full stop and line end.
std::string Reason(DWORD error) {
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  std::string reason = length > 0 ? Utf8(message) : "error " + std::to_string(error);
  if (message != nullptr) LocalFree(message);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

// UTF-8 text on a standard handle, with Windows' line ends (CR LF): as UTF-16 on a console
// (whatever its code page), as UTF-8 into a file or pipe, which Notepad then reads as lines.
// False when it could not be written.
bool WriteText(DWORD standard_handle, const std::string& text) {
  HANDLE handle = GetStdHandle(standard_handle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  std::string lines;
  for (const char character : text) {
    if (character == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
    lines += character;
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(lines);
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           0;
  }
  return WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
         written == lines.size();
}

std::string Joined(const CommandLine::Text& text) {
  std::string joined;
  for (size_t piece = 0; piece < text.count; ++piece) joined += text.pieces[piece];
  return joined;
}

[[noreturn]] void Refuse(const char* reason) {
  WriteText(STD_ERROR_HANDLE, std::string("bmedit: ") + reason + "\n");
  ClosePrompt::Hold();
  ExitProcess(kRefused);
}

int Show(const std::string& text) {
  if (!WriteText(STD_OUTPUT_HANDLE, text)) {
    WriteText(STD_ERROR_HANDLE, Joined(CommandLine::WriteFailure(Reason(GetLastError()).c_str())));
    return kRefused;
  }
  return CommandLine::kStatusShown;
}

// Everything the command line decides comes before the console is looked at, so that
// "bmedit --help > help.txt" works; -1 when the program is to run.
int AnswerCommandLine(int argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(wide_argv[i]));
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const CommandLine::Parsed parsed = CommandLine::Parse(argc, argv.data(), kHabits, kHelpTexts);
  switch (parsed.outcome) {
    case CommandLine::Outcome::kShowHelp:
    case CommandLine::Outcome::kShowVersion:
      return Show(Joined(parsed.text));
    case CommandLine::Outcome::kUsageError:
      WriteText(STD_ERROR_HANDLE, Joined(parsed.text));
      return CommandLine::kStatusUsage;
    case CommandLine::Outcome::kRun:
      break;
  }
  if (*parsed.game_directory != '\0' &&
      !SetCurrentDirectoryW(Wide(parsed.game_directory).c_str())) {
    const std::string reason = Reason(GetLastError());
    WriteText(STD_ERROR_HANDLE,
              Joined(CommandLine::EnterFailure(parsed.game_directory, reason.c_str())));
    return CommandLine::kStatusUsage;
  }
  return -1;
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
  SettingsCommands::RunIfAsked(argc, argv);  // --list, --json, --get, --set: no screen of its own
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
