// The settings commands on Windows: the arguments and the game folder as UTF-16, the answer in
// Windows' line ends (CR LF), as UTF-16 on a console and as UTF-8 into a file or pipe; the end
// through bmedit.exe's Platform::EndProgram.
#include <string>
#include <vector>

#include "platform/command_line/command_line.h"
#include "platform/command_line/settings_commands.h"
#include "platform/platform.h"
#include "platform/windows/win32.h"

namespace SettingsCommands {
namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
  if (length < 0) utf8.resize(static_cast<size_t>(size - 1));
  return utf8;
}

std::wstring Wide(const char* utf8, int length = -1) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8, length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, length, wide.data(), size);
  if (length < 0) wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// `length` bytes of UTF-8 text with "\n" line ends on a standard handle. False when it could
// not all be written.
bool Write(DWORD standard_handle, const char* text, size_t length) {
  if (length == 0) return true;
  HANDLE handle = GetStdHandle(standard_handle);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  std::string lines;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
    lines += text[i];
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = Wide(lines.data(), static_cast<int>(lines.size()));
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           0;
  }
  return WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
         written == lines.size();
}

void Write(DWORD standard_handle, const CommandLine::Text& text) {
  std::string joined;
  for (size_t piece = 0; piece < text.count; ++piece) joined += text.pieces[piece];
  Write(standard_handle, joined.data(), joined.size());
}

// The system's own wording of `error`, without its closing full stop and line end.
std::string Reason(DWORD error) {
  wchar_t message[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, message, 512, nullptr);
  while (length > 0 && (message[length - 1] == L'\n' || message[length - 1] == L'\r' ||
                        message[length - 1] == L' ' || message[length - 1] == L'.')) {
    --length;
  }
  if (length == 0) return "error " + std::to_string(error);
  return Utf8(message, static_cast<int>(length));
}

// The save file's full name below the current folder.
std::string ProfilePath() {
  constexpr DWORD kCapacity = 32768;
  static wchar_t folder[kCapacity];
  const DWORD length = GetCurrentDirectoryW(kCapacity, folder);
  std::string path = length > 0 && length < kCapacity ? Utf8(folder) : std::string();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + "userdata\\users.dat";
}

}  // namespace

void RunIfAsked(int argc, wchar_t** wide_argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(wide_argv[i]));
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (!Asked(argc, argv.data(), true)) return;

  Request request;
  int status = kStatusUsage;
  if (Parse(argc, argv.data(), true, request)) {
    if (*request.game_directory != '\0' &&
        !SetCurrentDirectoryW(Wide(request.game_directory).c_str())) {
      const std::string reason = Reason(GetLastError());
      Write(STD_ERROR_HANDLE, CommandLine::EnterFailure(request.game_directory, reason.c_str()));
      Platform::EndProgram(kStatusUsage);
    }
    status = Run(request, ProfilePath().c_str());
  }
  const Output& out = StandardOutput();
  if (!Write(STD_OUTPUT_HANDLE, out.text, out.length)) {
    Write(STD_ERROR_HANDLE, CommandLine::WriteFailure(Reason(GetLastError()).c_str()));
    status = kStatusRefused;
  }
  const Output& err = StandardError();
  Write(STD_ERROR_HANDLE, err.text, err.length);
  Platform::EndProgram(static_cast<uint8_t>(status));
}

}  // namespace SettingsCommands
