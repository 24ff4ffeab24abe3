// The command line of the terminal programs: bmedit [GAME_DIR], --restore, --help, --version.
//
// Portable: it reads only argv and builds the texts to print. Entering the game directory
// and printing are the platform's, and so are the help's words for its keys, its files and
// its documentation, and the habits of its players' command lines (Windows' "/?"), so that
// every program answers alike. Nothing is allocated: the texts are pieces of the program's
// constants and of argv, so that the terminal program links no C++ library (whose loading and
// pages were most of its start).
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace CommandLine {

// Exit statuses of the command line's own outcomes.
constexpr int kStatusShown = 0;    // the help or the version was printed
constexpr int kStatusRefused = 1;  // the program cannot start (or print) here
constexpr int kStatusUsage = 2;    // a bad command line, or a game directory it cannot enter

enum class Outcome : uint8_t {
  kRun,          // edit: in game_directory when it is not empty, else in the current one
  kShowHelp,     // print text on standard output, exit kStatusShown
  kShowVersion,  // the same, with the version line
  kRestore,      // put the backup back, in game_directory as for kRun
  kUsageError,   // print text on standard error, exit kStatusUsage
};

// A text to print: its pieces, written one after the other. They point into the program's
// constants and into the strings the text was made of, which must outlive it.
constexpr size_t kTextPieces = 24;
struct Text {
  const char* pieces[kTextPieces];
  size_t count;
};

struct Parsed {
  Outcome outcome = Outcome::kRun;
  const char* game_directory = "";  // one of argv's; empty: the current directory
  Text text{};                      // what to print, line end included; empty for kRun
};

// How the platform's players write a command line, beyond what every platform takes.
struct Habits {
  // "/?" asks for the help, as it does of Windows' own programs, and /list, /json, /get and
  // /set are the settings commands, in any letter case.
  bool slash_help;
  // Windows' C runtime reads the backslash before a closing quote as a quote of the name:
  // "C:\Games\Blast Moor\" arrives as C:\Games\Blast Moor". A quote, which no name can hold,
  // then ends the argument in place of that backslash.
  bool quote_for_last_backslash;
  // NUL, CON, COM1 and their like name devices in every folder, with any extension.
  bool device_names;
  // The backslash separates a path's names, as the slash does, and a drive letter may lead.
  bool backslash_separates;
};

// What the help says in each platform's own words; every text is one line's part, without
// a line end, unless it says otherwise.
struct HelpTexts {
  const char* save_file;     // the save file's path, with the platform's separator
  const char* backup_file;   // the backup's path beside it, likewise
  const char* where;         // where to start it and what to pass: whole lines, line ends too
  const char* break_key;     // the key that stops at once, as its keyboard names it
  const char* display;       // what the form is shown in, as "a smaller ... shows the part"
  const char* cannot_start;  // why exit status 1, as "1 when it ..."
  const char* read_more;     // the help's last line: where further documentation is
};

// Reads argv[1] to argv[argc - 1]. Options are taken in order, so the first of --help,
// --version or an unknown option decides; --restore (and "/restore" with slash_help, in any
// letter case) changes what is done in the game directory; "--" ends the options. The help is built
// with `help_texts`. With `habits.quote_for_last_backslash` the game directory's closing quote is
// replaced in argv itself by the backslash it stands for.
Parsed Parse(int argc, char* const* argv, const Habits& habits, const HelpTexts& help_texts);

// Takes `argument`, one of argv's, as the game directory with the platform's habits: the
// quote that stands for a last backslash is put back in place. Returns the refusal's line
// when it cannot be one (an empty name, a quote inside it, a device), else an empty text.
Text GameDirectoryRefusal(char* argument, const Habits& habits);

// The line for standard error when `directory` cannot be entered for `reason` (the
// system's own wording, e.g. "No such file or directory").
Text EnterFailure(const char* directory, const char* reason);

// The line for standard error when `path` names a file other than the save file.
Text NotAFolder(const char* path);

// The line for standard error when the help or version could not be written.
Text WriteFailure(const char* reason);

// "bmedit 1.0.0": the program's name and version.
const char* VersionLine();

}  // namespace CommandLine
