/*
 * Turns the argument list into a Parsed: what to do, the text to show for it and the game
 * directory, if one was named. Parse goes from left to right and returns at the first help or
 * version option or the first argument it refuses, so the order of the arguments decides between
 * them. Nothing is written here: each text is a list of pieces with a count, which the caller
 * writes one after another.
 */
#include "platform/command_line/command_line.h"

#include <string.h>

#ifndef BMEDIT_VERSION
#error "BMEDIT_VERSION must come from the build: the project's version"
#endif

namespace CommandLine {
namespace {

// BMEDIT_VERSION has to be a string literal, since the compiler joins it to the text before it.
// This line has no line end; kVersionText has one.
constexpr const char* kVersionLine = "bmedit " BMEDIT_VERSION;

// The help, around the platform's own words. Each line fits 80 columns with the texts that
// the platforms give.
constexpr const char* kHelpStart =
    "Usage: bmedit [GAME_DIR]\n"
    "       bmedit --help | --version\n"
    "\n"
    "Edits the save file of the DOS game Blastmoor in a full-screen form: the\n"
    "eight settings in userdata/users.dat (Mission, Nukes, Shield Level, Gun Power\n"
    "Up, Speed Up, Rapid Fire, Spread Shot, Mega Laser Parts), names matched\n"
    "without regard to case.\n"
    "\n"
    "GAME_DIR is the game's directory, the one that holds userdata/; without it,\n"
    "the current directory. The form is the PC's 80x25 screen; a smaller\n";
// Starts with a blank because it carries on a sentence: kHelpStart breaks off after "a smaller"
// and texts.display comes between.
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
constexpr const char* kHelpOptions =
    "\n"
    "Options:\n"
    "  -h, --help            show this help and exit\n"
    "  -V, --version         show the version and exit\n"
    "\n"
    "Exit status: 0 after a run (also when no save file was found), 1 when it\n";
// Starts with a comma because texts.cannot_start goes before it and completes "1 when it".
constexpr const char* kHelpStatuses =
    ", 2 for a bad command line, 255 after the break,\n"
    "the error number of a failed file operation after \"Runtime error\".\n"
    "\n";
// The keys' column, where each key's meaning starts.
constexpr size_t kKeyColumn = 24;

// Blanks that pad the break key out to the keys' column.
constexpr const char kPadding[] = "                        ";
// sizeof counts the closing null too, hence the - 1.
static_assert(sizeof kPadding - 1 == kKeyColumn);

Text Help(const HelpTexts& texts) {
  // "  " and the key, then at least one blank and as many as reach the keys' column.
  const size_t key_end = 2 + strlen(texts.break_key);
  // A key of 10 characters ends at 12 and gets 12 blanks. From 24 on the unsigned subtraction
  // would give 0 or wrap, so one blank is used and the meaning starts past the column.
  const size_t blanks = key_end < kKeyColumn ? kKeyColumn - key_end : 1;
  // Points into the tail of kPadding, so the string from there to its null is exactly `blanks`
  // long.
  const char* padding = kPadding + (sizeof kPadding - 1 - blanks);
  // The order is the order of output, and the number of pieces listed must agree with kTextPieces.
  return Text{{kHelpStart, texts.display, kHelpKeys, "  ", texts.break_key, padding, kHelpBreak,
               kHelpOptions, texts.cannot_start, kHelpStatuses, texts.read_more, "\n"},
              kTextPieces};
}

constexpr const char* kVersionText = "bmedit " BMEDIT_VERSION "\n";
constexpr const char* kPrefix = "bmedit: ";
constexpr const char* kSuggestion = "; try 'bmedit --help'\n";

// "bmedit: " `problem` `argument` `end` "; try 'bmedit --help'".
Parsed Refusal(const char* problem, const char* argument = "", const char* end = "") {
  // The defaults are empty strings, so the count of 5 holds for a problem without an argument as
  // well.
  Parsed parsed;
  parsed.outcome = Outcome::kUsageError;
  parsed.text = Text{{kPrefix, problem, argument, end, kSuggestion}, 5};
  return parsed;
}

struct Option {
  const char* name;
  Outcome outcome;
};

constexpr Option kOptions[] = {
    {"--help", Outcome::kShowHelp},
    {"-h", Outcome::kShowHelp},
    {"--version", Outcome::kShowVersion},
    {"-V", Outcome::kShowVersion},
};

// Only whole names match: "--hel" and "-hV" are both unknown options.
const Option* FindOption(const char* argument) {
  for (const Option& option : kOptions) {
    if (strcmp(argument, option.name) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

Parsed Parse(int argc, const char* const* argv, const HelpTexts& help_texts) {
  Parsed parsed;
  bool options_ended = false;
  bool have_directory = false;
  for (int index = 1; index < argc; ++index) {
    const char* argument = argv[index];
    // A lone "-" is a name, as it is to most programs that take paths.
    const bool is_option = !options_ended && argument[0] == '-' && argument[1] != '\0';
    // Only the first "--" is dropped; a second one comes after options_ended is set and is taken
    // as the directory's name.
    if (is_option && strcmp(argument, "--") == 0) {
      options_ended = true;
      continue;
    }
    if (is_option) {
      const Option* option = FindOption(argument);
      if (option == nullptr) return Refusal("unknown option '", argument, "'");
      // Starts afresh, so a directory accepted earlier is dropped: "bmedit games --help" only
      // shows the help.
      parsed = Parsed{};
      parsed.outcome = option->outcome;
      parsed.text =
          option->outcome == Outcome::kShowHelp ? Help(help_texts) : Text{{kVersionText}, 1};
      return parsed;
    }
    if (have_directory) return Refusal("one game directory at most, not also '", argument, "'");
    // Answer reads an empty game_directory as none given and would stay in the current directory,
    // so an empty argument is refused here.
    if (argument[0] == '\0') return Refusal("the game directory is an empty name");
    parsed.game_directory = argument;
    have_directory = true;
  }
  return parsed;
}

// Ends with the reason instead of the hint at --help, since the command line itself was well
// formed.
Text EnterFailure(const char* directory, const char* reason) {
  return Text{{kPrefix, directory, ": ", reason, "\n"}, 5};
}

Text WriteFailure(const char* reason) {
  return Text{{"bmedit: cannot write the text: ", reason, "\n"}, 3};
}

const char* VersionLine() { return kVersionLine; }

}  // namespace CommandLine
