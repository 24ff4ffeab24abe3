#include "platform/shared/command_line/answer.h"

#include <string.h>

#include "platform/shared/command_line/host.h"
#include "platform/shared/command_line/restore.h"
#include "platform/shared/command_line/settings_commands.h"

namespace CommandLine {
namespace {

using CommandLineHost::Entry;
using CommandLineHost::Stream;

// The game's folder worked out from the argument, and a path below it.
char g_folder[4096];
char g_below[sizeof g_folder + 16];

bool IsSeparator(char character, const Habits& habits) {
  return character == '/' || (habits.backslash_separates && character == '\\');
}

char Lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

// Whether the text from `name` to `end` is `wanted` (lower case), in any letter case.
bool NameIs(const char* name, const char* end, const char* wanted) {
  for (; name != end; ++name, ++wanted) {
    if (*wanted == '\0' || Lower(*name) != *wanted) return false;
  }
  return *wanted == '\0';
}

// Cuts the last name off `path` in place, with the separators around it but a root's, when
// that name is `wanted` in any letter case: "C:\Games\BM\userdata" becomes "C:\Games\BM",
// "/userdata" "/", "userdata" ".". False, and `path` as it was, for any other name.
bool CutLastName(char* path, const char* wanted, const Habits& habits) {
  size_t end = strlen(path);
  while (end > 0 && IsSeparator(path[end - 1], habits)) --end;
  // Where the name starts: after a separator, or after a drive's colon ("C:userdata").
  const size_t drive = habits.backslash_separates && end >= 2 && path[1] == ':' ? 2 : 0;
  size_t start = end;
  while (start > drive && !IsSeparator(path[start - 1], habits)) --start;
  if (!NameIs(path + start, path + end, wanted)) return false;
  size_t cut = start;
  while (cut > drive && IsSeparator(path[cut - 1], habits)) --cut;
  if (cut == drive && start > drive) cut = drive + 1;  // the root keeps its separator
  if (cut == 0) path[cut++] = '.';
  path[cut] = '\0';
  return true;
}

// The game's folder that `argument` names: itself; the folder above its userdata folder, or
// above userdata's save file, which a player drops on the program; nullptr for another file.
const char* GameFolder(const char* argument, const Habits& habits) {
  const Entry entry = CommandLineHost::EntryAt(argument);
  const size_t length = strlen(argument);
  if (entry == Entry::kMissing || length >= sizeof g_folder) return argument;
  memcpy(g_folder, argument, length + 1);
  if (entry == Entry::kFile) {
    const bool save_file =
        CutLastName(g_folder, "users.dat", habits) && CutLastName(g_folder, "userdata", habits);
    return save_file ? g_folder : nullptr;
  }
  if (!CutLastName(g_folder, "userdata", habits)) return argument;
  // A game's folder that is itself called userdata holds one of that name.
  constexpr char kBelow[] = "/userdata";
  static_assert(sizeof g_below >= sizeof g_folder + sizeof kBelow);
  memcpy(g_below, argument, length + 1);
  memcpy(g_below + length, kBelow, sizeof kBelow);
  return CommandLineHost::EntryAt(g_below) == Entry::kDirectory ? argument : g_folder;
}

bool WriteText(Stream stream, const Text& text) {
  for (size_t piece = 0; piece < text.count; ++piece) {
    if (!CommandLineHost::Write(stream, text.pieces[piece])) return false;
  }
  return true;
}

}  // namespace

int Show(const Text& text) {
  if (!WriteText(Stream::kOutput, text)) {
    WriteText(Stream::kError, WriteFailure(CommandLineHost::LastFailure()));
    return kStatusRefused;
  }
  return kStatusShown;
}

int EnterGameFolder(const char* argument, const Habits& habits) {
  const char* folder = GameFolder(argument, habits);
  if (folder == nullptr) {
    WriteText(Stream::kError, NotAFolder(argument));
    return kStatusUsage;
  }
  if (!CommandLineHost::EnterDirectory(folder)) {
    WriteText(Stream::kError, EnterFailure(argument, CommandLineHost::LastFailure()));
    return kStatusUsage;
  }
  return -1;
}

int Answer(int argc, char** argv, const Habits& habits, const HelpTexts& help_texts) {
  if (SettingsCommands::Asked(argc, argv, habits)) return AnswerSettings(argc, argv, habits);
  const Parsed parsed = Parse(argc, argv, habits, help_texts);
  switch (parsed.outcome) {
    case Outcome::kShowHelp:
    case Outcome::kShowVersion:
      return Show(parsed.text);
    case Outcome::kUsageError:
      WriteText(Stream::kError, parsed.text);
      return kStatusUsage;
    case Outcome::kRun:
    case Outcome::kRestore:
      break;
  }
  // In the game's folder the form runs on; a restore is done at once.
  if (*parsed.game_directory != '\0') {
    const int refused = EnterGameFolder(parsed.game_directory, habits);
    if (refused >= 0) return refused;
  }
  return parsed.outcome == Outcome::kRestore ? Restore::Run() : -1;
}

}  // namespace CommandLine
