// The command line's and the after-run lines' services on POSIX (see
// platform/shared/command_line/host.h); the closing lines themselves are platform_process.cpp's.
#include "platform/shared/command_line/host.h"

#include <dirent.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/posix_files/dos_files.h"
#include "platform/shared/posix_files/dos_names.h"

namespace {

// Holds the errno of the latest Write or EnterDirectory that failed. A later success does not
// clear it, so LastFailure is meaningful only right after one of the two returned false.
int g_failure = 0;

// A terminal player's words: the shell's commands for what to do.
constexpr AfterRun::Words kWords = {
    .save_file = "userdata/users.dat",
    .program = "bmedit",
    .not_found_remedy = "start bmedit in the game's directory, or name it: bmedit GAME_DIR",
    .read_only_remedy = "allow writing to it (chmod u+w), then start bmedit again",
    .permissions_remedy = "its owner and permissions keep you out (see ls -l)",
    .backup_file = "userdata/USERS.DAT.BAK",
};

// The refusals of PosixDos's open, by errno; any other is said in the system's words.
struct Refusal {
  int error;
  AfterRun::Reason reason;
};
constexpr Refusal kRefusals[] = {
    {EACCES, AfterRun::Reason::kPermissions},
    {EPERM, AfterRun::Reason::kPermissions},
    {EROFS, AfterRun::Reason::kReadOnlyMedium},
    {EWOULDBLOCK, AfterRun::Reason::kInUse},
};

// Folds only A to Z, by arithmetic, so the locale plays no part and bytes outside ASCII must match
// exactly.
bool Equal(char first, char second) {
  const auto lower = [](char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
  };
  return lower(first) == lower(second);
}

// Whether the two names are the same but for the case of their ASCII letters.
bool EqualIgnoringCase(const char* first, const char* second) {
  for (; *first != '\0' && *second != '\0'; ++first, ++second) {
    if (!Equal(*first, *second)) return false;
  }
  // At least one name has ended here, so this holds only if both have: "USERS.DAT" against
  // "USERS.DAT.BAK" compares the terminator with '.' and fails.
  return *first == *second;
}

}  // namespace

namespace CommandLineHost {

bool Write(Stream stream, const char* text) {
  const int fd = stream == Stream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
  size_t left = strlen(text);
  while (left > 0) {
    const ssize_t written = write(fd, text, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO stands for it; going round again could loop
      // for ever.
      g_failure = written < 0 ? errno : EIO;
      return false;
    }
    text += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

const char* LastFailure() { return strerror(g_failure); }

bool EnterDirectory(const char* path) {
  if (chdir(path) == 0) return true;
  g_failure = errno;
  return false;
}

// Any failure of stat counts as missing, a folder that may not be searched included. Links are
// followed, and whatever is not a directory counts as a file.
Entry EntryAt(const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return Entry::kMissing;
  return S_ISDIR(status.st_mode) ? Entry::kDirectory : Entry::kFile;
}

const char* CurrentDirectory() {
  static char directory[PATH_MAX];
  return getcwd(directory, sizeof directory) != nullptr ? directory : "";
}

// Resolves the DOS name to a POSIX path first, then has realpath make it absolute, which needs the
// file to exist. Either failure gives "". The result lies in a static buffer that the next call
// overwrites.
const char* FullNameOf(const uint8_t* path, uint8_t length) {
  static char resolved[PosixDos::kResolvedCapacity];
  static char full[PATH_MAX];
  if (PosixDos::ResolveName(path, length, resolved) != 0) return "";
  return realpath(resolved, full) != nullptr ? full : "";
}

AfterRun::Reason RefusalOf(uint16_t error, const char* full_name) {
  struct stat status;
  // Tells a file that is read-only for everyone from one closed to this user: with EACCES, mode
  // 0444 gives kReadOnlyFile, while 0644 has the owner's write bit and falls through to the
  // table's kPermissions.
  const bool no_write_bit =
      stat(full_name, &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  if (error == EACCES && no_write_bit) return AfterRun::Reason::kReadOnlyFile;
  for (const Refusal& refusal : kRefusals) {
    if (refusal.error == error) return refusal.reason;
  }
  return AfterRun::Reason::kCannotOpen;
}

const char* ErrorWords(uint16_t error) { return strerror(error); }

// -1 means stat failed, since 0 is the size of an empty file.
int64_t SizeOf(const char* full_name) {
  struct stat status;
  return stat(full_name, &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
}

const char* CaseTwinOf(const char* full_name) {
  static char folder[PATH_MAX];
  static char twin[PATH_MAX];
  const char* slash = strrchr(full_name, '/');
  if (slash == nullptr || static_cast<size_t>(slash - full_name) >= sizeof folder) return nullptr;
  // For "/users.dat" the slash is at 0, and a length of 1 keeps "/" as the folder instead of an
  // empty path.
  const size_t folder_length = slash == full_name ? 1 : static_cast<size_t>(slash - full_name);
  memcpy(folder, full_name, folder_length);
  folder[folder_length] = '\0';
  DIR* directory = opendir(folder);
  if (directory == nullptr) return nullptr;
  const char* found = nullptr;
  for (const dirent* entry = readdir(directory); entry != nullptr && found == nullptr;
       entry = readdir(directory)) {
    if (strcmp(entry->d_name, slash + 1) == 0 || !EqualIgnoringCase(entry->d_name, slash + 1)) {
      continue;
    }
    // The name is copied because closedir below invalidates the entry. Only the bare name is
    // returned, without its folder.
    const size_t length = strlen(entry->d_name);
    if (length < sizeof twin)
      found = static_cast<const char*>(memcpy(twin, entry->d_name, length + 1));
  }
  closedir(directory);
  return found;
}

// Both outputs are set only when this returns true.
bool TakeStampLoss(const char*& full_name, const char*& reason) {
  static char path[PosixDos::kResolvedCapacity];
  const uint16_t error = PosixDos::TakeStampLoss(path);
  if (error == 0) return false;
  full_name = path;
  reason = strerror(error);
  return true;
}

const AfterRun::Words& Words() { return kWords; }

}  // namespace CommandLineHost
