// The settings without the form: bmedit --list, --json, --get KEY, --set KEY=VALUE ... for
// scripts, pipes and screen readers. Portable: it reads argv and builds the texts to print;
// the profile file is opened, read, written and closed by the core exactly as the form does
// it (Editor::OpenProfile, LoadSettings, CloseProfile), and a value is judged as the form's
// field judges it on leaving (NumField::CheckTypedText). The command line's answer
// (settings_answer.cpp) enters the game's folder, prints and reports as after the form.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/shared/command_line/command_line.h"

namespace SettingsCommands {

// Exit statuses. A failed file operation after "Runtime error" ends with its error number, as
// the form does.
constexpr int kStatusDone = 0;        // listed, printed or saved
constexpr int kStatusRefused = 1;     // the answer could not be written
constexpr int kStatusUsage = 2;       // a bad command line or a value the form refuses
constexpr int kStatusNotFound = 3;    // no userdata/users.dat where it looked
constexpr int kStatusCannotOpen = 4;  // the file cannot be opened for reading and writing
constexpr int kStatusNotSaved = 5;    // changed by another program, no backup, or not on disk

enum class Command : uint8_t { kNone, kList, kJson, kGet, kSet };

constexpr size_t kMaxAssignments = 32;

struct Request {
  Command command = Command::kNone;
  const char* game_directory = "";                // one of argv's; empty: the current directory
  const char* key = "";                           // --get's
  const char* assignments[kMaxAssignments] = {};  // --set's, KEY=VALUE each, in order
  size_t assignment_count = 0;
};

// Whether argv asks for one of the commands: --list, --json, --get or --set before any "--",
// also as "--get=KEY" and "--set=KEY=VALUE", and where the habits have slash_help as /list,
// /json, /get and /set in any case (Windows' spelling).
bool Asked(int argc, char* const* argv, const CommandLine::Habits& habits);

// Reads the command line of a run that Asked, the game directory with the platform's habits
// (CommandLine::GameDirectoryRefusal). False on a bad one (an unknown option, two commands, a
// missing KEY or KEY=VALUE, an unknown key, a value the form refuses): its line is then in
// StandardError.
bool Parse(int argc, char* const* argv, const CommandLine::Habits& habits, Request& request);

// Runs `request` in the current directory, the game's; `file_path` is the save file's path
// as the player's system spells it, for --json. The answer is in StandardOutput, a refusal's
// line in StandardError; returns the exit status. A failed read or write of the file ends
// the program from within, through Platform::EndProgram, as it ends the form.
int Run(const Request& request, const char* file_path);

// What to print, in UTF-8 with "\n" line ends; `text` is NUL-terminated.
struct Output {
  char text[32768];
  size_t length;
};
const Output& StandardOutput();
const Output& StandardError();

}  // namespace SettingsCommands
