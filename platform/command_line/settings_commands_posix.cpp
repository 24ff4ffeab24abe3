// The settings commands on POSIX: the game directory entered by chdir, the answer written to
// the descriptors as it stands, the end through the terminal program's Platform::EndProgram.
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/command_line/command_line.h"
#include "platform/command_line/settings_commands.h"
#include "platform/platform.h"
#include "platform/posix_files/dos_names.h"

namespace SettingsCommands {
namespace {

// False when not all of it could be written (a full disk, a closed pipe): errno says why.
bool WriteAll(int descriptor, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(descriptor, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

void WriteText(int descriptor, const CommandLine::Text& text) {
  for (size_t piece = 0; piece < text.count; ++piece) {
    WriteAll(descriptor, text.pieces[piece], strlen(text.pieces[piece]));
  }
}

// The save file's absolute path, spelt as the file system has it (the game's USERDATA/USERS.DAT
// is found whatever the case of its letters); relative when the current directory's name
// cannot be had.
void ProfilePath(char (&path)[PATH_MAX + PosixDos::kResolvedCapacity]) {
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) directory[0] = '\0';
  char resolved[PosixDos::kResolvedCapacity];
  const char kName[] = "userdata\\users.dat";
  if (PosixDos::ResolveName(reinterpret_cast<const uint8_t*>(kName), sizeof kName - 1, resolved) !=
      0) {
    snprintf(resolved, sizeof resolved, "userdata/users.dat");
  }
  const char* separator = directory[0] == '\0' || strcmp(directory, "/") == 0 ? "" : "/";
  snprintf(path, sizeof path, "%s%s%s", directory, separator, resolved);
}

}  // namespace

void RunIfAsked(int argc, char** argv) {
  if (!Asked(argc, argv, false)) return;
  Request request;
  int status = kStatusUsage;
  if (Parse(argc, argv, false, request)) {
    if (*request.game_directory != '\0' && chdir(request.game_directory) != 0) {
      WriteText(STDERR_FILENO, CommandLine::EnterFailure(request.game_directory, strerror(errno)));
      Platform::EndProgram(kStatusUsage);
    }
    static char path[PATH_MAX + PosixDos::kResolvedCapacity];
    ProfilePath(path);
    status = Run(request, path);
  }
  const Output& out = StandardOutput();
  if (!WriteAll(STDOUT_FILENO, out.text, out.length)) {
    WriteText(STDERR_FILENO, CommandLine::WriteFailure(strerror(errno)));
    status = kStatusRefused;
  }
  const Output& err = StandardError();
  WriteAll(STDERR_FILENO, err.text, err.length);
  Platform::EndProgram(static_cast<uint8_t>(status));
}

}  // namespace SettingsCommands
