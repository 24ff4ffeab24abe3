/*
 * Sorts the program's arguments into one outcome (run, restore, print a text or refuse) and
 * composes the texts that go with it, printing nothing. Parse walks the arguments once: IsOption
 * and FindOption settle the options, and any other argument must pass GameDirectoryRefusal, which
 * may change it in place, before it becomes the game directory. A text is a list of at most
 * kTextPieces pieces with their count, not one joined string. The settings commands have no row
 * here, so they must be answered before Parse, as Answer does; "--list" would be refused as an
 * unknown option.
 */
#include "platform/shared/command_line/command_line.h"

#include <string.h>

#ifndef BMEDIT_VERSION
#error "BMEDIT_VERSION must come from the build: the project's version"
#endif

namespace CommandLine {
namespace {

// BMEDIT_VERSION has to be a quoted string, because the compiler joins it to the literal beside
// it.
constexpr const char* kVersionLine = "bmedit " BMEDIT_VERSION;

// The help, around the platform's own words. Each line fits 80 columns with the texts that
// the platforms give.
constexpr const char* kHelpStart =
    "Usage: bmedit [GAME_DIR]\n"
    "       bmedit --restore [GAME_DIR]\n"
    "       bmedit --list | --json | --get KEY [GAME_DIR]\n"
    "       bmedit --set KEY=VALUE [--set KEY=VALUE ...] [GAME_DIR]\n"
    "       bmedit --help | --version\n"
    "\n"
    "Edits the save file of the DOS game Blastmoor in a full-screen form: the\n"
    "eight settings in ";
constexpr const char* kHelpSettings =
    " (Mission, Nukes, Shield Level, Gun Power\n"
    "Up, Speed Up, Rapid Fire, Spread Shot, Mega Laser Parts), names matched\n"
    "without regard to case.\n"
    "\n";
constexpr const char* kHelpBackup =
    "\nBefore its first save of a run it keeps the file as it was, with its date,\nas ";
constexpr const char* kHelpRestore =
    "; --restore puts that back and keeps the save it\n"
    "replaced as the backup, so a second --restore undoes the first.\n";
constexpr const char* kHelpDisplay = "\nThe form is the PC's 80x25 screen; a smaller\n";
constexpr const char* kHelpKeys =
    " shows the part that fits.\n"
    "\n"
    "Keys:\n"
    "  Up                    previous setting\n"
    "  Down, Tab, Enter      next setting\n"
    "  Esc                   save the settings and quit\n"
    "  Ctrl-C                quit without saving\n"
    "  Left, Right, Home, End, Backspace, Del   edit the value\n"
    "  Ins                   switch between insert and overwrite\n";
constexpr const char* kHelpBreak = "stop at once, save nothing (exit status 255)\n";
constexpr const char* kHelpOptionsHeading = "\nOptions:\n";
constexpr const char* kHelpOptions =
    "  --restore             put the backup back in place of the save file\n"
    "  -h, -?, --help        show this help and exit\n"
    "  -V, --version         show the version and exit\n";
constexpr const char* kHelpOptionsWithSlash =
    "  --restore, /restore   put the backup back in place of the save file\n"
    "  -h, -?, /?, --help    show this help and exit\n"
    "  -V, --version         show the version and exit\n";
// The settings without the form, the same on every platform but for Windows' spelling.
constexpr const char* kHelpCommands =
    "  --list                print the settings: label, value, lower and upper limit\n"
    "  --json                the same as one JSON object, for tools\n"
    "  --get KEY             print one setting's value alone\n"
    "  --set KEY=VALUE       change a setting (checked as the form checks it) and\n"
    "                        save as the form saves; any number of them in one run\n"
    "  KEY is mission, nukes, shield, gun, speed, rapid, spread or mega, or the\n"
    "  setting's name (\"Shield Level\"), in any case. For example:\n"
    "    bmedit --set mission=7 --set nukes=21\n";
constexpr const char* kHelpSlashCommands = "  Also /list, /json, /get KEY and /set KEY=VALUE.\n";
// Breaks off in mid-sentence: the platform's cannot_start text completes "1 when it" and must
// bring no line end, as kHelpStatuses goes on with a comma.
constexpr const char* kHelpStatusStart =
    "\n"
    "Exit status: 0 after a run (also when no save file was found), 1 when it\n";
constexpr const char* kHelpStatuses =
    ", 2 for a bad command line, 255 after the break,\n"
    "the error number of a failed file operation after \"Runtime error\". After\n"
    "--list, --json, --get, --set and --restore also: 2 for a value the form refuses\n"
    "or no backup to put back, 3 when no save file was found, 4 when it cannot be\n"
    "opened for reading and writing, 5 when it was not saved or put back (another\n"
    "program changed it meanwhile, its backup could not be made, or the disk\n"
    "refused).\n"
    "\n";
// The keys' column, where each key's meaning starts.
constexpr size_t kKeyColumn = 24;

// Blanks that pad the break key out to the keys' column.
constexpr const char kPadding[] = "                        ";
static_assert(sizeof kPadding - 1 == kKeyColumn);

Text Help(const Habits& habits, const HelpTexts& texts) {
  // "  " and the key, then at least one blank and as many as reach the keys' column.
  const size_t key_end = 2 + strlen(texts.break_key);
  // A break key of 10 characters ends at 12 and gets 12 blanks; one of 22 or more already reaches
  // the column and gets a single blank.
  const size_t blanks = key_end < kKeyColumn ? kKeyColumn - key_end : 1;
  // Points into the tail of kPadding, leaving exactly `blanks` characters before its NUL. Even an
  // empty key needs only 22 of the 24.
  const char* padding = kPadding + (sizeof kPadding - 1 - blanks);
  const char* options = habits.slash_help ? kHelpOptionsWithSlash : kHelpOptions;
  // Without slash options an empty string takes the place of their line, so the count is 23 on
  // every platform and can be checked at compile time.
  const Text help{{kHelpStart,
                   texts.save_file,
                   kHelpSettings,
                   texts.where,
                   kHelpBackup,
                   texts.backup_file,
                   kHelpRestore,
                   kHelpDisplay,
                   texts.display,
                   kHelpKeys,
                   "  ",
                   texts.break_key,
                   padding,
                   kHelpBreak,
                   kHelpOptionsHeading,
                   options,
                   kHelpCommands,
                   habits.slash_help ? kHelpSlashCommands : "",
                   kHelpStatusStart,
                   texts.cannot_start,
                   kHelpStatuses,
                   texts.read_more,
                   "\n"},
                  23};
  static_assert(23 <= kTextPieces);
  return help;
}

constexpr const char* kVersionText = "bmedit " BMEDIT_VERSION "\n";
constexpr const char* kPrefix = "bmedit: ";
constexpr const char* kSuggestion = "; try 'bmedit --help'\n";

// "bmedit: " `problem` `argument` `end` "; try 'bmedit --help'".
Text RefusalText(const char* problem, const char* argument = "", const char* end = "") {
  // TooMany keeps the first four pieces and writes over the fifth, so a change of their order or
  // number must be made there too. An unused `argument` or `end` still takes its place as an empty
  // string.
  return Text{{kPrefix, problem, argument, end, kSuggestion}, 5};
}

Parsed Refusal(const char* problem, const char* argument = "", const char* end = "") {
  Parsed parsed;
  parsed.outcome = Outcome::kUsageError;
  parsed.text = RefusalText(problem, argument, end);
  return parsed;
}

struct Option {
  const char* name;
  Outcome outcome;
  bool slash_form;  // taken only where the habits have slash_help, in any letter case
};

// The slash names must be in lower case, since only the typed text is folded in the comparison.
// IsOption lists the slash spellings again: a new one missing there would be taken for a
// directory.
constexpr Option kOptions[] = {
    {"--help", Outcome::kShowHelp, false},       {"-h", Outcome::kShowHelp, false},
    {"-?", Outcome::kShowHelp, false},           {"/?", Outcome::kShowHelp, true},
    {"--version", Outcome::kShowVersion, false}, {"-V", Outcome::kShowVersion, false},
    {"--restore", Outcome::kRestore, false},     {"/restore", Outcome::kRestore, true},
};

char Lower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}

// Windows' own programs take their slash options in any letter case: "/RESTORE".
bool SameIgnoringCase(const char* text, const char* lower) {
  // A `text` that ends early fails here, because its NUL differs from the letter in `lower`, so
  // nothing past its end is read. A longer one, such as "/restored", fails at the last test.
  for (; *lower != '\0'; ++text, ++lower) {
    if (Lower(*text) != *lower) return false;
  }
  return *text == '\0';
}

const Option* FindOption(const char* argument, const Habits& habits) {
  for (const Option& option : kOptions) {
    if (option.slash_form && !habits.slash_help) continue;
    // Dash options must match exactly: "-V" shows the version, while "-v" finds no row and Parse
    // refuses it.
    const bool same = option.slash_form ? SameIgnoringCase(argument, option.name)
                                        : strcmp(argument, option.name) == 0;
    if (same) return &option;
  }
  return nullptr;
}

bool IsOption(const char* argument, const Habits& habits) {
  // A lone "-" is a name, as it is to most programs that take paths.
  if (argument[0] == '-' && argument[1] != '\0') return true;
  // Only these two spellings count as slash options, because a path may start with a slash too:
  // "/games/bm" stays a directory.
  return habits.slash_help &&
         (strcmp(argument, "/?") == 0 || SameIgnoringCase(argument, "/restore"));
}

// Windows' device names, matched without regard to case. A row ending in '#' takes one
// digit 1 to 9 there (COM1 to COM9, LPT1 to LPT9).
constexpr const char* kDeviceNames[] = {"CON",  "PRN",  "AUX",    "NUL",
                                        "COM#", "LPT#", "CONIN$", "CONOUT$"};

char Upper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}

// Whether the text from `name` to `end` is `device` (its '#' a digit 1 to 9).
bool IsDevice(const char* name, const char* end, const char* device) {
  for (; *device != '\0'; ++device, ++name) {
    if (name == end) return false;
    // For "COM#", "com1" matches and "COM0" fails at the digit; "COM10" passes here but fails at
    // the end, where a character is left over.
    const bool matches = *device == '#' ? *name >= '1' && *name <= '9' : Upper(*name) == *device;
    if (!matches) return false;
  }
  return name == end;
}

// Whether the path's last name is a device: "NUL", "C:\games\con.txt", "COM1:", "nul ".
bool NamesDevice(const char* path) {
  const char* name = path;
  // Without this step the search for the name's end would stop at the drive's colon, and "C:NUL"
  // would be judged by "C" instead of "NUL".
  if (path[0] != '\0' && path[1] == ':') name = path + 2;
  for (const char* at = name; *at != '\0'; ++at) {
    if (*at == '\\' || *at == '/') name = at + 1;
  }
  // The device's name ends before an extension or a colon; trailing blanks do not count.
  const char* end = name;
  while (*end != '\0' && *end != '.' && *end != ':') ++end;
  while (end > name && end[-1] == ' ') --end;
  for (const char* device : kDeviceNames) {
    if (IsDevice(name, end, device)) return true;
  }
  return false;
}

// A second name where one directory was wanted: most often a path with a blank, split by
// the shell. The refusal shows it whole, in quotes, when its words fit.
Parsed TooMany(int argc, char* const* argv, int directory_index, int index) {
  Parsed parsed = Refusal("one game directory at most, not also '", argv[index], "'");
  // The words after the first directory, up to the next that starts with a dash, count as parts of
  // one name: C:\Old Games\BM arrives as "C:\Old" and "Games\BM".
  int last = directory_index;
  while (last + 1 < argc && argv[last + 1][0] != '-') ++last;
  constexpr size_t kFixedPieces = 6;
  const int words = last - directory_index + 1;
  // Fixed are the four pieces kept below and the two around the name; each word counts for two,
  // with its blank. Two words reserve 10 and use 9, since the first has no blank before it. A name
  // with too many words leaves the plain refusal.
  if (kFixedPieces + 2 * static_cast<size_t>(words) > kTextPieces) return parsed;
  Text& text = parsed.text;
  text.count = 4;
  text.pieces[text.count++] = "; a name with blanks goes in quotes: \"";
  for (int word = directory_index; word <= last; ++word) {
    if (word > directory_index) text.pieces[text.count++] = " ";
    text.pieces[text.count++] = argv[word];
  }
  text.pieces[text.count++] = "\"\n";
  return parsed;
}

}  // namespace

Parsed Parse(int argc, char* const* argv, const Habits& habits, const HelpTexts& help_texts) {
  Parsed parsed;
  bool options_ended = false;
  // 0 means no directory yet; it cannot be a real index, as the loop starts at 1.
  int directory_index = 0;
  for (int index = 1; index < argc; ++index) {
    char* argument = argv[index];
    const bool is_option = !options_ended && IsOption(argument, habits);
    // After the first "--" every argument is a directory name, even "-old" or another "--".
    if (is_option && strcmp(argument, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (is_option) {
      const Option* option = FindOption(argument, habits);
      if (option == nullptr) return Refusal("unknown option '", argument, "'");
      // What to do in the game directory, which may still follow.
      if (option->outcome == Outcome::kRestore) {
        parsed.outcome = Outcome::kRestore;
        continue;
      }
      // Help and version drop a --restore or directory seen earlier and end the walk, so nothing
      // after them is checked. An error before them has already returned: "--bogus --help" is
      // refused.
      parsed = Parsed{};
      parsed.outcome = option->outcome;
      parsed.text = option->outcome == Outcome::kShowHelp ? Help(habits, help_texts)
                                                          : Text{{kVersionText}, 1};
      return parsed;
    }
    if (directory_index != 0) return TooMany(argc, argv, directory_index, index);
    const Text refusal = GameDirectoryRefusal(argument, habits);
    if (refusal.count != 0) {
      parsed.outcome = Outcome::kUsageError;
      parsed.text = refusal;
      return parsed;
    }
    parsed.game_directory = argument;
    directory_index = index;
  }
  return parsed;
}

Text GameDirectoryRefusal(char* argument, const Habits& habits) {
  // Answer reads an empty game_directory as none given, so without this refusal an empty argument
  // would quietly run in the current directory.
  if (argument[0] == '\0') return RefusalText("the game directory is an empty name");
  if (habits.quote_for_last_backslash) {
    // Windows' argument rules take a backslash before a quote as a literal quote. "C:\BM\" arrives
    // as C:\BM" and gets its backslash back below; "C:\BM\" --restore arrives as the single
    // argument C:\BM" --restore, its option swallowed, and is refused.
    char* quote = strchr(argument, '"');
    if (quote != nullptr && quote[1] != '\0') {
      return RefusalText("a quote after a backslash took in the rest of the line: '", argument,
                         "'; end the folder's name without a backslash before its quote");
    }
    if (quote != nullptr) *quote = '\\';
  }
  if (habits.device_names && NamesDevice(argument)) {
    return RefusalText("'", argument, "' names a device, not a game directory");
  }
  // A text with no pieces means that the directory is accepted; Parse tests the count.
  return Text{};
}

// EnterGameFolder passes the argument as it was given, not the folder worked out from it, so the
// line shows the name the player typed.
Text EnterFailure(const char* directory, const char* reason) {
  return Text{{kPrefix, directory, ": ", reason, "\n"}, 5};
}

Text NotAFolder(const char* path) {
  return Text{{kPrefix, path,
               " is a file: name the game's folder, the one that holds userdata; try 'bmedit "
               "--help'\n"},
              3};
}

// Show writes this on standard error after standard output has failed, so it must not go through
// Show itself.
Text WriteFailure(const char* reason) {
  return Text{{"bmedit: cannot write the text: ", reason, "\n"}, 3};
}

const char* VersionLine() { return kVersionLine; }

}  // namespace CommandLine
