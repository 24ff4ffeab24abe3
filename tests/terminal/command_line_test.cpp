// The command line's parser and texts, without a program around them.
#include "platform/command_line/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using CommandLine::Outcome;

std::string Joined(const CommandLine::Text& text) {
  std::string joined;
  for (size_t piece = 0; piece < text.count; ++piece) joined += text.pieces[piece];
  return joined;
}

// Texts of the test's own, to be found where the help puts a platform's words.
constexpr CommandLine::HelpTexts kTexts = {
    .break_key = "BREAK-KEY",
    .display = "DISPLAY",
    .cannot_start = "CANNOT-START",
    .read_more = "READ-MORE",
};

CommandLine::Parsed ParseArguments(std::vector<const char*> arguments,
                                   const CommandLine::HelpTexts& texts = kTexts) {
  arguments.insert(arguments.begin(), "bmedit");
  return CommandLine::Parse(static_cast<int>(arguments.size()), arguments.data(), texts);
}

struct Case {
  std::vector<const char*> arguments;
  Outcome outcome;
  const char* game_directory;
  const char* text;  // exactly, or for the help its first line
};

const char* const kUsage = "Usage: bmedit [GAME_DIR]";
const char* const kTooMany =
    "bmedit: one game directory at most, not also 'b'; try 'bmedit --help'\n";

TEST(CommandLine, EachArgumentListHasItsOutcome) {
  const Case cases[] = {
      {{}, Outcome::kRun, "", ""},
      {{"/games/blastmoor"}, Outcome::kRun, "/games/blastmoor", ""},
      {{"-"}, Outcome::kRun, "-", ""},  // a directory called "-"
      {{"--", "--help"}, Outcome::kRun, "--help", ""},
      {{"--", "-x"}, Outcome::kRun, "-x", ""},
      {{"--help"}, Outcome::kShowHelp, "", kUsage},
      {{"-h"}, Outcome::kShowHelp, "", kUsage},
      {{"game", "--help"}, Outcome::kShowHelp, "", kUsage},
      {{"--version"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
      {{"-V"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
      {{"--version", "--help"}, Outcome::kShowVersion, "", "bmedit " BMEDIT_VERSION "\n"},
      {{"--foo"},
       Outcome::kUsageError,
       "",
       "bmedit: unknown option '--foo'; try 'bmedit --help'\n"},
      {{"--help=all"},
       Outcome::kUsageError,
       "",
       "bmedit: unknown option '--help=all'; try 'bmedit --help'\n"},
      {{"-hV"}, Outcome::kUsageError, "", "bmedit: unknown option '-hV'; try 'bmedit --help'\n"},
      {{"--foo", "--help"},
       Outcome::kUsageError,
       "",
       "bmedit: unknown option '--foo'; try 'bmedit --help'\n"},
      {{"a", "b"}, Outcome::kUsageError, "", kTooMany},
      {{"a", "--", "b"}, Outcome::kUsageError, "", kTooMany},
      {{"a", "b", "--help"}, Outcome::kUsageError, "", kTooMany},
      {{""},
       Outcome::kUsageError,
       "",
       "bmedit: the game directory is an empty name; try 'bmedit --help'\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) shown += std::string(" '") + argument + "'";
    SCOPED_TRACE("bmedit" + shown);
    const CommandLine::Parsed parsed = ParseArguments(c.arguments);
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_STREQ(parsed.game_directory, c.game_directory);
    const std::string text = Joined(parsed.text);
    if (c.outcome == Outcome::kShowHelp) {
      EXPECT_EQ(text.substr(0, text.find('\n')), c.text);
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
}

// The help names everything a user needs to start, in whole lines; each platform's words
// land in their places (its two programs check the fit of their own in 80 columns).
TEST(CommandLine, TheHelpNamesTheArgumentAndTheKeysAndTakesThePlatformsWords) {
  const std::string help = Joined(ParseArguments({"--help"}).text);
  ASSERT_FALSE(help.empty());
  EXPECT_EQ(help.back(), '\n');
  for (const char* needed : {"GAME_DIR", "userdata/users.dat", "Esc", "Ctrl-C", "Tab", "Ins",
                             "--version", "Exit status"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed;
  }
  for (const char* placed :
       {"a smaller\nDISPLAY shows the part that fits.\n",
        "\n  BREAK-KEY             stop at once, save nothing (exit status 255)\n",
        "1 when it\nCANNOT-START, 2 for a bad command line,", "\n\nREAD-MORE\n"}) {
    EXPECT_NE(help.find(placed), std::string::npos) << placed << "\nin\n" << help;
  }
  EXPECT_EQ(help.substr(help.size() - 10), "READ-MORE\n");
}

// A break key too long for the keys' column keeps a space before its meaning.
TEST(CommandLine, ALongBreakKeyIsKeptApartFromItsMeaning) {
  CommandLine::HelpTexts texts = kTexts;
  texts.break_key = "Ctrl-Alt-Shift-Scroll-Lock";
  const std::string help = Joined(ParseArguments({"--help"}, texts).text);
  EXPECT_NE(help.find("\n  Ctrl-Alt-Shift-Scroll-Lock stop at once"), std::string::npos) << help;
}

TEST(CommandLine, TheVersionIsTheProjects) {
  EXPECT_STREQ(CommandLine::VersionLine(), "bmedit " BMEDIT_VERSION);
  EXPECT_EQ(Joined(CommandLine::EnterFailure("/x/y", "No such file or directory")),
            "bmedit: /x/y: No such file or directory\n");
}

}  // namespace
