// The command line's and the after-run lines' services on Windows (see
// platform/shared/command_line/host.h); the closing lines themselves are platform_process.cpp's.
#include "platform/shared/command_line/host.h"

#include <string>

#include "platform/windows/refusal_rule.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/wide_names.h"
#include "platform/windows/win32.h"
#include "platform/windows/windows_files.h"

namespace {

// Holds the Win32 code of the last Write or EnterDirectory that failed, for LastFailure to put
// into words. A success does not clear it, so it has a meaning only after a false result.
DWORD g_failure = 0;

// A Windows player's words: Explorer's and the console's ways to do it.
constexpr AfterRun::Words kWords = {
    .save_file = "userdata\\users.dat",
    .program = "bmedit.exe",
    .not_found_remedy =
        "copy bmedit.exe into the game's folder, the one that holds userdata, "
        "and start it there, or start it with that folder: "
        "bmedit \"C:\\Games\\Blast Moor\"",
    .read_only_remedy = "clear \"Read-only\" in its Properties, then start bmedit.exe again",
    .permissions_remedy =
        "see the Security tab of its Properties (under Program Files, run "
        "bmedit.exe as administrator)",
    .backup_file = "userdata\\USERS.DAT.BAK",
};

using Utf8Text::FromWide;
using Utf8Text::ToWide;

// The system's own wording of `error`, without its closing full stop and line end.
std::string Reason(DWORD error) {
  wchar_t* message = nullptr;
  // The system allocates the buffer and stores its address through the cast pointer, so it must go
  // back through LocalFree. Inserts are ignored because no arguments are passed for placeholders
  // such as %1.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // A code without a system text still gives something to print, such as "error 12345".
  std::string reason = length > 0 ? FromWide(message) : "error " + std::to_string(error);
  if (message != nullptr) LocalFree(message);
  // Trims from the back until another character is met, so "Access is denied." with its CR LF
  // becomes "Access is denied".
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason;
}

// The words and names handed out, kept until the next of their kind.
std::string g_words;
std::string g_directory;
std::string g_full_name;
std::string g_twin;
std::string g_stamp_name;
std::string g_stamp_reason;

}  // namespace

namespace CommandLineHost {

// With Windows' line ends (CR LF): as UTF-16 on a console (whatever its code page), as UTF-8
// into a file or pipe, which Notepad then reads as lines.
bool Write(Stream stream, const char* text) {
  HANDLE handle = GetStdHandle(stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    g_failure = ERROR_INVALID_HANDLE;
    return false;
  }
  std::string lines;
  for (const char* at = text; *at != '\0'; ++at) {
    // A CR is added only where none stands before the LF, so text that already has CR LF is not
    // doubled. Testing for the start of the text first keeps at[-1] from reading before it.
    if (*at == '\n' && (at == text || at[-1] != '\r')) lines += '\r';
    lines += *at;
  }
  DWORD mode = 0;
  DWORD written = 0;
  bool done = false;
  // GetConsoleMode succeeds only on a console handle, so its failure marks a stream redirected to
  // a file or pipe, where WriteConsoleW would not work.
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring wide = ToWide(lines);
    done =
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) != 0;
  } else {
    done = WriteFile(handle, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr) &&
           written == lines.size();
  }
  if (!done) g_failure = GetLastError();
  return done;
}

// The text lives in g_words, which ErrorWords overwrites too, so a caller that needs both must
// copy the first.
const char* LastFailure() {
  g_words = Reason(g_failure);
  return g_words.c_str();
}

bool EnterDirectory(const char* path) {
  if (SetCurrentDirectoryW(ToWide(path).c_str())) return true;
  g_failure = GetLastError();
  return false;
}

Entry EntryAt(const char* path) {
  // Any failure to read the attributes counts as missing, a denied access as much as an absent
  // file.
  const DWORD attributes = GetFileAttributesW(ToWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Entry::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Entry::kDirectory : Entry::kFile;
}

const char* CurrentDirectory() {
  constexpr DWORD kCapacity = 32768;
  static wchar_t folder[kCapacity];
  // With too small a buffer the call returns the size it needs, so a length of kCapacity or more
  // means that the folder was not filled in. That case and a failure both give an empty string.
  const DWORD length = GetCurrentDirectoryW(kCapacity, folder);
  g_directory = length > 0 && length < kCapacity ? FromWide(folder) : std::string();
  return g_directory.c_str();
}

const char* FullNameOf(const uint8_t* path, uint8_t length) {
  wchar_t name[WideNames::kNameCapacity];
  constexpr DWORD kCapacity = 32768;
  static wchar_t full[kCapacity];
  // Cleared first, so that a failure below gives an empty string and not the name from an earlier
  // call.
  g_full_name.clear();
  if (WideNames::ToWide(path, length, name) != 0) return "";
  // Resolves a relative name against the current directory without looking for the file, so the
  // answer depends on an earlier EnterDirectory.
  const DWORD full_length = GetFullPathNameW(name, kCapacity, full, nullptr);
  if (full_length > 0 && full_length < kCapacity) g_full_name = FromWide(full);
  return g_full_name.c_str();
}

AfterRun::Reason RefusalOf(uint16_t error, const char* full_name) {
  // Windows reports access denied both for a read-only file and for missing permissions, so the
  // attribute is looked up here and passed on with the error.
  const DWORD attributes = GetFileAttributesW(ToWide(full_name).c_str());
  const bool read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return WindowsRefusal::Of(error, read_only);
}

const char* ErrorWords(uint16_t error) {
  g_words = Reason(error);
  return g_words.c_str();
}

int64_t SizeOf(const char* full_name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(ToWide(full_name).c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined. A
  // high half of 1 and a low half of 5 give 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) |
                              data.nFileSizeLow);
}

// Lists the whole folder and returns the first entry whose name equals this one except for case,
// as "USERS.DAT" does for "users.dat". Null means no such entry, a name without a separator, or a
// folder that could not be searched.
const char* CaseTwinOf(const char* full_name) {
  const std::wstring name = ToWide(full_name);
  const size_t separator = name.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return nullptr;
  const std::wstring own = name.substr(separator + 1);
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((name.substr(0, separator + 1) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return nullptr;
  const char* twin = nullptr;
  do {
    if (own != found.cFileName &&
        CompareStringOrdinal(own.c_str(), -1, found.cFileName, -1, TRUE) == CSTR_EQUAL) {
      g_twin = FromWide(found.cFileName);
      twin = g_twin.c_str();
    }
  } while (twin == nullptr && FindNextFileW(search, &found));
  FindClose(search);
  return twin;
}

// Both outputs are set only when the result is true. Name and reason have strings of their own, so
// that both pointers hold at once and LastFailure or ErrorWords does not disturb them.
bool TakeStampLoss(const char*& full_name, const char*& reason) {
  const wchar_t* name = nullptr;
  const DWORD error = WindowsFiles::TakeStampLoss(name);
  if (error == 0) return false;
  g_stamp_name = FromWide(name);
  g_stamp_reason = Reason(error);
  full_name = g_stamp_name.c_str();
  reason = g_stamp_reason.c_str();
  return true;
}

const AfterRun::Words& Words() { return kWords; }

}  // namespace CommandLineHost
