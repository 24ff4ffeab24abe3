#include "platform/shared/command_line/restore.h"

#include <string.h>

#include "editor/profile_session.h"
#include "platform/platform.h"
#include "platform/shared/command_line/after_run.h"
#include "platform/shared/command_line/command_line.h"
#include "platform/shared/command_line/host.h"
#include "platform/shared/command_line/settings_commands.h"

namespace Restore {
namespace {

// The save file's name as the form opens it.
const uint8_t* const kSavePath = reinterpret_cast<const uint8_t*>(Editor::kProfilePath.chars);
constexpr uint8_t kSavePathLength = Editor::kProfilePath.length;
// The file not found, in the numbers of DOS, POSIX and Windows alike; the path not found,
// DOS's and Windows' (POSIX says ENOENT for both).
constexpr uint16_t kNoSuchFile = 2;
constexpr uint16_t kNoSuchPath = 3;

char g_save[4096];
char g_backup[4096];

bool IsSeparator(char character) { return character == '/' || character == '\\'; }

// The last name of `path`.
const char* LastName(const char* path) {
  const char* name = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (IsSeparator(*at)) name = at + 1;
  }
  return name;
}

// `length` bytes of `text`, then the NUL, at `at`.
void Put(char* at, const char* text, size_t length) {
  memcpy(at, text, length);
  at[length] = '\0';
}

// The system's full names of the save file and of its backup beside it; the relative names
// of the words when the system cannot tell them, or they are too long.
void TakeNames() {
  const AfterRun::Words& words = CommandLineHost::Words();
  const char* save = CommandLineHost::FullNameOf(kSavePath, kSavePathLength);
  const char* backup_name = LastName(words.backup_file);
  const size_t length = strlen(save);
  const size_t folder = static_cast<size_t>(LastName(save) - save);
  const size_t backup_length = strlen(backup_name);
  if (length == 0 || length >= sizeof g_save || folder + backup_length >= sizeof g_backup) {
    Put(g_save, words.save_file, strlen(words.save_file));
    Put(g_backup, words.backup_file, strlen(words.backup_file));
    return;
  }
  Put(g_save, save, length);
  memcpy(g_backup, save, folder);
  Put(g_backup + folder, backup_name, backup_length);
}

int Refused(Platform::FileHandle handle, uint16_t error) {
  Platform::FileClose(handle);
  AfterRun::Say(AfterRun::Reason::kRestoreFailed, g_backup, CommandLineHost::ErrorWords(error));
  return SettingsCommands::kStatusNotSaved;
}

}  // namespace

int Run() {
  Platform::FileHandle handle{};
  const uint16_t opened = Platform::FileOpenReadWrite(kSavePath, kSavePathLength, handle);
  if (opened == kNoSuchFile || opened == kNoSuchPath) {
    // Where it looked, as after a run that found no save file.
    AfterRun::Say(AfterRun::Reason::kNotFound, CommandLineHost::CurrentDirectory(), "");
    return SettingsCommands::kStatusNotFound;
  }
  if (opened != 0) {
    // Why, as after a run that could not open it.
    AfterRun::ReportReasons();
    return SettingsCommands::kStatusCannotOpen;
  }
  TakeNames();
  if (Platform::FileCheckUnchanged(handle) != 0) {
    Platform::FileClose(handle);
    AfterRun::ReportReasons();
    return SettingsCommands::kStatusNotSaved;
  }
  const uint16_t error = Platform::FileRestoreBackup(handle);
  if (error == kNoSuchFile) {
    Platform::FileClose(handle);
    AfterRun::Say(AfterRun::Reason::kNoBackup, g_backup, "");
    return CommandLine::kStatusUsage;
  }
  if (error != 0) return Refused(handle, error);
  const uint16_t close_error = Platform::FileClose(handle);
  if (close_error != 0) {
    AfterRun::Say(AfterRun::Reason::kRestoreFailed, g_backup,
                  CommandLineHost::ErrorWords(close_error));
    return SettingsCommands::kStatusNotSaved;
  }
  AfterRun::Say(AfterRun::Reason::kRestored, g_backup, g_save);
  return CommandLine::kStatusShown;
}

}  // namespace Restore
