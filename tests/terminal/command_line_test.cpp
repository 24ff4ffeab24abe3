// The command line's parser and texts, without a program around them.
#include "platform/shared/command_line/command_line.h"

#include <gtest/gtest.h>

#include "editor/save_record.h"
#include "platform/shared/command_line/after_run.h"

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/record_layout.h"

namespace {

using CommandLine::Outcome;

std::string Joined(const CommandLine::Text& text) {
  std::string joined;
  for (size_t piece = 0; piece < text.count; ++piece) joined += text.pieces[piece];
  return joined;
}

// Texts of the test's own, to be found where the help puts a platform's words.
constexpr CommandLine::HelpTexts kTexts = {
    .save_file = "SAVE-FILE",
    .backup_file = "BACKUP-FILE",
    .where = "WHERE\n",
    .break_key = "BREAK-KEY",
    .display = "DISPLAY",
    .cannot_start = "CANNOT-START",
    .read_more = "READ-MORE",
};

constexpr CommandLine::Habits kShell = {false, false, false, false};
constexpr CommandLine::Habits kWindows = {true, true, true, true};

// Parses copies of `arguments`, which the parser may change, as argv's strings are.
struct Parse {
  explicit Parse(const std::vector<const char*>& arguments,
                 const CommandLine::Habits& habits = kShell,
                 const CommandLine::HelpTexts& texts = kTexts) {
    strings.emplace_back("bmedit");
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    for (std::string& argument : strings) argv.push_back(argument.data());
    argv.push_back(nullptr);
    parsed = CommandLine::Parse(static_cast<int>(strings.size()), argv.data(), habits, texts);
  }
  std::vector<std::string> strings;
  std::vector<char*> argv;
  CommandLine::Parsed parsed;
};

struct Case {
  std::vector<const char*> arguments;
  Outcome outcome;
  const char* game_directory;
  const char* text;  // exactly, or for the help its first line
};

const char* const kUsage = "Usage: bmedit [GAME_DIR]";
const char* const kTooMany =
    "bmedit: one game directory at most, not also 'b'; a name with blanks goes in quotes: "
    "\"a b\"\n";

void ExpectOutcomes(const std::vector<Case>& cases, const CommandLine::Habits& habits) {
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    SCOPED_TRACE("bmedit" + shown);
    const Parse parse(c.arguments, habits);
    EXPECT_EQ(parse.parsed.outcome, c.outcome);
    EXPECT_STREQ(parse.parsed.game_directory, c.game_directory);
    const std::string text = Joined(parse.parsed.text);
    if (c.outcome == Outcome::kShowHelp) {
      EXPECT_EQ(text.substr(0, text.find('\n')), c.text);
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(CommandLine, EachArgumentListHasItsOutcome) {
  ExpectOutcomes(
      {
          {{}, Outcome::kRun, "", ""},
          {{"/games/blastmoor"}, Outcome::kRun, "/games/blastmoor", ""},
          {{"-"}, Outcome::kRun, "-", ""},  // a directory called "-"
          {{"--", "--help"}, Outcome::kRun, "--help", ""},
          {{"--", "-x"}, Outcome::kRun, "-x", ""},
          {{"--help"}, Outcome::kShowHelp, "", kUsage},
          {{"-h"}, Outcome::kShowHelp, "", kUsage},
          {{"-?"}, Outcome::kShowHelp, "", kUsage},
          {{"game", "--help"}, Outcome::kShowHelp, "", kUsage},
          {{"--version"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
          {{"-V"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
          {{"--version", "--help"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
          {{"--restore"}, Outcome::kRestore, "", ""},
          {{"--restore", "/games/bm"}, Outcome::kRestore, "/games/bm", ""},
          {{"/games/bm", "--restore"}, Outcome::kRestore, "/games/bm", ""},
          {{"--restore", "--help"}, Outcome::kShowHelp, "", kUsage},
          {{"--", "--restore"}, Outcome::kRun, "--restore", ""},
          {{"--foo"},
           Outcome::kUsageError,
           "",
           "bmedit: unknown option '--foo'; try 'bmedit --help'\n"},
          {{"--help=all"},
           Outcome::kUsageError,
           "",
           "bmedit: unknown option '--help=all'; try 'bmedit --help'\n"},
          {{"-hV"},
           Outcome::kUsageError,
           "",
           "bmedit: unknown option '-hV'; try 'bmedit --help'\n"},
          {{"--foo", "--help"},
           Outcome::kUsageError,
           "",
           "bmedit: unknown option '--foo'; try 'bmedit --help'\n"},
          {{"a", "b"}, Outcome::kUsageError, "", kTooMany},
          {{"a", "--", "b"},
           Outcome::kUsageError,
           "",
           "bmedit: one game directory at most, not also 'b'; a name with blanks goes in quotes: "
           "\"a\"\n"},
          {{"a", "b", "--help"}, Outcome::kUsageError, "", kTooMany},
          // A path with blanks that the shell split: shown whole, as it should be typed.
          {{"/home/me/My", "Games/Blast", "Moor"},
           Outcome::kUsageError,
           "",
           "bmedit: one game directory at most, not also 'Games/Blast'; a name with blanks goes "
           "in quotes: \"/home/me/My Games/Blast Moor\"\n"},
          // Too many words to show: the usual suggestion instead.
          {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
           Outcome::kUsageError,
           "",
           "bmedit: one game directory at most, not also 'b'; try 'bmedit --help'\n"},
          {{""},
           Outcome::kUsageError,
           "",
           "bmedit: the game directory is an empty name; try 'bmedit --help'\n"},
          // Windows' forms are names elsewhere.
          {{"/?"}, Outcome::kRun, "/?", ""},
          {{"/restore"}, Outcome::kRun, "/restore", ""},
          {{"NUL"}, Outcome::kRun, "NUL", ""},
          {{"games\""}, Outcome::kRun, "games\"", ""},
      },
      kShell);
}

// As a Windows player types them, and as Windows' C runtime passes them on.
TEST(CommandLine, WindowsFormsHaveTheirOutcomes) {
  const char* const kDevice = "' names a device, not a game directory; try 'bmedit --help'\n";
  const std::string nul = std::string("bmedit: 'NUL") + kDevice;
  const std::string con = std::string("bmedit: 'con") + kDevice;
  const std::string com = std::string("bmedit: 'C:\\games\\Com1.txt") + kDevice;
  const std::string lpt = std::string("bmedit: 'LPT9:") + kDevice;
  const std::string blank = std::string("bmedit: 'nul ") + kDevice;
  const std::string conout = std::string("bmedit: 'conout$") + kDevice;
  ExpectOutcomes(
      {
          {{"/?"}, Outcome::kShowHelp, "", kUsage},
          {{"-?"}, Outcome::kShowHelp, "", kUsage},
          {{"game", "/?"}, Outcome::kShowHelp, "", kUsage},
          {{"/restore"}, Outcome::kRestore, "", ""},
          {{"/RESTORE", "C:\\Games\\BM"}, Outcome::kRestore, "C:\\Games\\BM", ""},
          {{"--restore"}, Outcome::kRestore, "", ""},
          {{"--", "/?"}, Outcome::kRun, "/?", ""},
          {{"/x"}, Outcome::kRun, "/x", ""},  // the folder \x of the current drive
          // "C:\Games\Blast Moor\" arrives with a quote where its last backslash was.
          {{"C:\\Games\\Blast Moor\""}, Outcome::kRun, "C:\\Games\\Blast Moor\\", ""},
          {{"C:\""}, Outcome::kRun, "C:\\", ""},
          {{"C:\\Games\\Blast Moor\" -h"},
           Outcome::kUsageError,
           "",
           "bmedit: a quote after a backslash took in the rest of the line: "
           "'C:\\Games\\Blast Moor\" -h'; end the folder's name without a backslash before its "
           "quote; try 'bmedit --help'\n"},
          {{"C:\\My", "Games\\Blast", "Moor"},
           Outcome::kUsageError,
           "",
           "bmedit: one game directory at most, not also 'Games\\Blast'; a name with blanks goes "
           "in quotes: \"C:\\My Games\\Blast Moor\"\n"},
          {{"NUL"}, Outcome::kUsageError, "", nul.c_str()},
          {{"con"}, Outcome::kUsageError, "", con.c_str()},
          {{"C:\\games\\Com1.txt"}, Outcome::kUsageError, "", com.c_str()},
          {{"LPT9:"}, Outcome::kUsageError, "", lpt.c_str()},
          {{"nul "}, Outcome::kUsageError, "", blank.c_str()},
          {{"conout$"}, Outcome::kUsageError, "", conout.c_str()},
          // Names that only begin like a device, and a device's name as a folder on the way.
          {{"NULL"}, Outcome::kRun, "NULL", ""},
          {{"CONSOLE"}, Outcome::kRun, "CONSOLE", ""},
          {{"COM10"}, Outcome::kRun, "COM10", ""},
          {{"COM"}, Outcome::kRun, "COM", ""},
          {{"C:\\nul\\game"}, Outcome::kRun, "C:\\nul\\game", ""},
      },
      kWindows);
}

// The help names everything a user needs to start, each setting as its label names it, and
// takes every word of the platform's; every line fits 80 columns, and the break key's meaning
// stands in the keys' column. (Each of the two programs checks its own words' fit too.)
TEST(CommandLine, TheHelpNamesTheArgumentTheSettingsAndTheKeysAndTakesThePlatformsWords) {
  const std::string help = Joined(Parse({"--help"}).parsed.text);
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  for (const char* needed :
       {"GAME_DIR", "Esc", "Ctrl-C", "Tab", "Ins", "-h, -?, --help", "--version", "Exit status",
        kTexts.save_file, kTexts.where, kTexts.break_key, kTexts.display, kTexts.cannot_start}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed << "\nin\n" << help;
  }
  EXPECT_EQ(RecordLayout::FirstUnlistedSetting(help), "") << "is not listed in\n" << help;
  EXPECT_NE(RecordLayout::OnOneLine(help).find(RecordLayout::SettingCountInWords() +
                                               " settings in " + kTexts.save_file),
            std::string::npos)
      << help;
  std::istringstream lines(help);
  size_t keys_column = 0;
  size_t break_column = 0;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LT(line.size(), 80u) << line;
    if (line.rfind("  Up ", 0) == 0) keys_column = line.find("previous setting");
    if (line.rfind(std::string("  ") + kTexts.break_key, 0) == 0) {
      break_column = line.find("stop at once");
    }
  }
  EXPECT_EQ(break_column, keys_column);
  EXPECT_EQ(help.substr(help.size() - 10), std::string(kTexts.read_more) + "\n");
}

// A break key too long for the keys' column keeps a space before its meaning.
TEST(CommandLine, ALongBreakKeyIsKeptApartFromItsMeaning) {
  CommandLine::HelpTexts texts = kTexts;
  texts.break_key = "Ctrl-Alt-Shift-Scroll-Lock";
  const std::string help = Joined(Parse({"--help"}, kShell, texts).parsed.text);
  EXPECT_NE(help.find("\n  Ctrl-Alt-Shift-Scroll-Lock stop at once"), std::string::npos) << help;
}

// Windows' help names its own switch too; elsewhere "/?" is no option to show.
TEST(CommandLine, TheHelpNamesTheSlashFormOnlyWhereItIsTaken) {
  const std::string windows = Joined(Parse({"/?"}, kWindows).parsed.text);
  EXPECT_NE(windows.find("\n  -h, -?, /?, --help    show this help"), std::string::npos) << windows;
  EXPECT_EQ(Joined(Parse({"-?"}, kShell).parsed.text).find("/?"), std::string::npos);
}

TEST(CommandLine, TheVersionIsTheProjects) {
  EXPECT_STREQ(CommandLine::VersionLine(), "bmedit " BMEDIT_VERSION);
  EXPECT_EQ(Joined(CommandLine::EnterFailure("/x/y", "No such file or directory")),
            "bmedit: /x/y: No such file or directory\n");
}

// Every reason is one line, "bmedit: " and its words, with the file or folder and the detail
// in their places; the platform's words where it says them.
TEST(AfterRun, EveryReasonIsOneLineWithItsSubjectAndDetail) {
  constexpr AfterRun::Words kWords = {"SAVE-FILE",          "PROGRAM",
                                      "NOT-FOUND-REMEDY",   "READ-ONLY-REMEDY",
                                      "PERMISSIONS-REMEDY", "BACKUP-FILE"};
  using AfterRun::Reason;
  struct Expected {
    Reason reason;
    const char* detail;  // the detail or the word that must be there besides the subject
  };
  const Expected kLines[] = {
      {Reason::kNotFound, "NOT-FOUND-REMEDY"},
      {Reason::kReadOnlyFile, "READ-ONLY-REMEDY"},
      {Reason::kReadOnlyMedium, "PROGRAM"},
      {Reason::kInUse, "PROGRAM"},
      {Reason::kPermissions, "PERMISSIONS-REMEDY"},
      {Reason::kCannotOpen, "DETAIL"},
      {Reason::kTooShort, "DETAIL"},
      {Reason::kChangedByOther, "PROGRAM"},
      {Reason::kStampLost, "DETAIL"},
      {Reason::kCaseTwin, "DETAIL"},
      {Reason::kBackupFailed, "BACKUP-FILE"},
      {Reason::kNoBackup, "PROGRAM"},
      {Reason::kRestoreFailed, "DETAIL"},
      {Reason::kRestored, "DETAIL"},
  };
  static_assert(sizeof kLines / sizeof kLines[0] == static_cast<size_t>(Reason::kCount));
  for (const Expected& expected : kLines) {
    SCOPED_TRACE(static_cast<int>(expected.reason));
    char line[512];
    ASSERT_TRUE(AfterRun::LineOf(expected.reason, kWords, "SUBJECT", "DETAIL", line, sizeof line));
    const std::string text = line;
    EXPECT_EQ(text.rfind("bmedit: ", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
    EXPECT_NE(text.find("SUBJECT"), std::string::npos) << text;
    EXPECT_NE(text.find(expected.detail), std::string::npos) << text;
    // Cut short rather than overrun: a line that does not fit is not given.
    char small[16];
    EXPECT_FALSE(
        AfterRun::LineOf(expected.reason, kWords, "SUBJECT", "DETAIL", small, sizeof small));
    EXPECT_EQ(std::string(small).size(), sizeof small - 1);
  }
  char line[512];
  ASSERT_TRUE(AfterRun::LineOf(Reason::kNotFound, kWords, "/home/me", "", line, sizeof line));
  EXPECT_STREQ(line, "bmedit: looked for SAVE-FILE in /home/me; NOT-FOUND-REMEDY\n");
  ASSERT_TRUE(AfterRun::LineOf(Reason::kTooShort, kWords, "F", "40", line, sizeof line));
  EXPECT_EQ(std::string(line),
            "bmedit: F holds 40 bytes: too few for a Blastmoor save file, whose "
            "settings are among its first " +
                std::to_string(Editor::kRecordEnd) + " bytes\n");
}

}  // namespace
