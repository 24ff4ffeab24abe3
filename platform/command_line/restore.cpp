#include "platform/command_line/restore.h"

#include <string.h>

#include "platform/command_line/after_run.h"
#include "platform/command_line/command_line.h"
#include "platform/command_line/host.h"
#include "platform/platform.h"

namespace Restore {
namespace {

constexpr uint8_t kSavePath[] = "userdata\\users.dat";
constexpr uint8_t kSavePathLength = sizeof kSavePath - 1;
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

// The system's full names of the save file and of its backup beside it.
void TakeNames() {
  const AfterRun::Words& words = CommandLineHost::Words();
  const char* save = CommandLineHost::FullNameOf(kSavePath, kSavePathLength);
  if (*save == '\0') save = words.save_file;
  const char* backup_name = LastName(words.backup_file);
  const size_t folder = static_cast<size_t>(LastName(save) - save);
  if (strlen(save) >= sizeof g_save || folder + strlen(backup_name) >= sizeof g_backup) {
    save = words.save_file;
  }
  strcpy(g_save, save);
  const size_t kept = save == words.save_file ? 0 : folder;
  memcpy(g_backup, save, kept);
  strcpy(g_backup + kept, kept == 0 ? words.backup_file : backup_name);
}

int Refused(Platform::FileHandle handle, uint16_t error) {
  Platform::FileClose(handle);
  AfterRun::Say(AfterRun::Reason::kRestoreFailed, g_backup, CommandLineHost::ErrorWords(error));
  return CommandLine::kStatusRefused;
}

}  // namespace

int Run() {
  Platform::FileHandle handle{};
  const uint16_t opened = Platform::FileOpenReadWrite(kSavePath, kSavePathLength, handle);
  if (opened == kNoSuchFile || opened == kNoSuchPath) {
    // Where it looked, as after a run that found no save file.
    AfterRun::Say(AfterRun::Reason::kNotFound, CommandLineHost::CurrentDirectory(), "");
    return CommandLine::kStatusRefused;
  }
  if (opened != 0) {
    // Why, as after a run that could not open it.
    AfterRun::ReportReasons(0);
    return CommandLine::kStatusRefused;
  }
  TakeNames();
  if (Platform::FileCheckUnchanged(handle) != 0) {
    Platform::FileClose(handle);
    AfterRun::ReportReasons(0);
    return CommandLine::kStatusRefused;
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
    return CommandLine::kStatusRefused;
  }
  AfterRun::Say(AfterRun::Reason::kRestored, g_backup, g_save);
  return CommandLine::kStatusShown;
}

}  // namespace Restore
