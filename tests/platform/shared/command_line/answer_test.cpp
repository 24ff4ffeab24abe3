// The command line answered on a host of the test's own: a file system of a few names, the
// folder entered and the lines written.
#include "platform/shared/command_line/answer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/shared/command_line/host.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

std::map<std::string, CommandLineHost::Entry> g_entries;
std::string g_entered;
std::string g_error;

void Reset(const std::map<std::string, CommandLineHost::Entry>& entries) {
  g_entries = entries;
  g_entered.clear();
  g_error.clear();
}

}  // namespace

namespace CommandLineHost {

bool Write(Stream stream, const char* text) {
  if (stream == Stream::kError) g_error += text;
  return true;
}

const char* LastFailure() { return "No such file or directory"; }

bool EnterDirectory(const char* path) {
  if (EntryAt(path) != Entry::kDirectory) return false;
  g_entered = path;
  return true;
}

Entry EntryAt(const char* path) {
  const auto found = g_entries.find(path);
  return found == g_entries.end() ? Entry::kMissing : found->second;
}

// After a run: the folder entered is the current one; no file has a name, size or twin there.
constexpr AfterRun::Words kWords = {"S", "bmedit", "N", "R", "P", "K"};
void AddScreenLine(const uint8_t*, uint8_t) {}
void WriteClosingLines(Stream) {}
const char* CurrentDirectory() { return g_entered.c_str(); }
const char* FullNameOf(const uint8_t*, uint8_t) { return ""; }
AfterRun::Reason RefusalOf(uint16_t, const char*) { return AfterRun::Reason::kCannotOpen; }
const char* ErrorWords(uint16_t) { return "E"; }
int64_t SizeOf(const char*) { return -1; }
const char* CaseTwinOf(const char*) { return nullptr; }
bool TakeStampLoss(const char*&, const char*&) { return false; }
const AfterRun::Words& Words() { return kWords; }

}  // namespace CommandLineHost

namespace {

using CommandLineHost::Entry;

constexpr CommandLine::HelpTexts kTexts = {"S", "K", "W\n", "B", "D", "C", "R"};
constexpr CommandLine::Habits kShell = {false, false, false, false};
constexpr CommandLine::Habits kWindows = {true, true, true, true};

int Answer(const char* argument, const CommandLine::Habits& habits) {
  std::string copy = argument;
  char program[] = "bmedit";
  char* argv[] = {program, copy.data(), nullptr};
  return CommandLine::Answer(2, argv, habits, kTexts);
}

struct Given {
  const char* argument;
  const char* entered;  // "" when refused
};

void ExpectEntered(const std::map<std::string, Entry>& entries, const std::vector<Given>& cases,
                   const CommandLine::Habits& habits) {
  for (const Given& given : cases) {
    SCOPED_TRACE(given.argument);
    Reset(entries);
    const int status = Answer(given.argument, habits);
    EXPECT_EQ(g_entered, given.entered);
    EXPECT_EQ(status, *given.entered == '\0' ? CommandLine::kStatusUsage : -1) << g_error;
  }
}

// The save file, or its userdata folder, stands for the game's folder above it, in any letter
// case and however the path ends; a root keeps its separator.
TEST(CommandLineAnswer, TheSaveFileOrItsFolderEntersTheGamesFolder) {
  ExpectEntered(
      {
          {"/games/bm", Entry::kDirectory},
          {"/games/bm/userdata", Entry::kDirectory},
          {"/games/bm/userdata/users.dat", Entry::kFile},
          {"/games/bm/USERDATA/USERS.DAT", Entry::kFile},
          {"/games/bm/USERDATA", Entry::kDirectory},
          {"/games/bm//userdata/", Entry::kDirectory},
          {"userdata/users.dat", Entry::kFile},
          {"userdata", Entry::kDirectory},
          {".", Entry::kDirectory},
          {"/", Entry::kDirectory},
          {"/userdata", Entry::kDirectory},
          {"/userdata/users.dat", Entry::kFile},
          {"/games", Entry::kDirectory},
          {"/games/userdata", Entry::kDirectory},  // a game's folder called userdata
          {"/games/userdata/userdata", Entry::kDirectory},
          {"/games/bm/notes.txt", Entry::kFile},
          {"/games/bm/userdata/notes.txt", Entry::kFile},
          {"/games/bm/users.dat", Entry::kFile},
          {"/games/bm/myuserdata/users.dat", Entry::kFile},
      },
      {
          {"/games/bm", "/games/bm"},
          {"/games/bm/userdata", "/games/bm"},
          {"/games/bm/userdata/users.dat", "/games/bm"},
          {"/games/bm/USERDATA/USERS.DAT", "/games/bm"},
          {"/games/bm/USERDATA", "/games/bm"},
          {"/games/bm//userdata/", "/games/bm"},
          {"userdata/users.dat", "."},
          {"userdata", "."},
          {"/userdata", "/"},
          {"/userdata/users.dat", "/"},
          {"/games/userdata", "/games/userdata"},
          {"/games/bm/notes.txt", ""},
          {"/games/bm/userdata/notes.txt", ""},
          {"/games/bm/users.dat", ""},
          {"/games/bm/myuserdata/users.dat", ""},
          {"/no/such/game", ""},
      },
      kShell);
}

// On Windows the backslash separates too, and a drive may lead.
TEST(CommandLineAnswer, WindowsPathsOfTheSaveFileEnterTheGamesFolder) {
  ExpectEntered(
      {
          {"C:\\Games\\BM", Entry::kDirectory},
          {"C:\\Games\\BM\\userdata\\USERS.DAT", Entry::kFile},
          {"C:\\Games\\BM/userdata/users.dat", Entry::kFile},
          {"C:\\", Entry::kDirectory},
          {"C:\\userdata", Entry::kDirectory},
          {"C:\\userdata\\users.dat", Entry::kFile},
          {"C:", Entry::kDirectory},
          {"C:userdata\\users.dat", Entry::kFile},
          {"C:\\Games\\BM\\Users.dat", Entry::kFile},
      },
      {
          {"C:\\Games\\BM\\userdata\\USERS.DAT", "C:\\Games\\BM"},
          {"C:\\Games\\BM/userdata/users.dat", "C:\\Games\\BM"},
          {"C:\\userdata", "C:\\"},
          {"C:\\userdata\\users.dat", "C:\\"},
          {"C:userdata\\users.dat", "C:"},
          {"C:\\Games\\BM\\Users.dat", ""},
      },
      kWindows);
}

// Another file is refused in one line, which names it and what to give instead.
TEST(CommandLineAnswer, AnotherFileIsOneLineThatAsksForTheGamesFolder) {
  Reset({{"notes.txt", Entry::kFile}});
  EXPECT_EQ(Answer("notes.txt", kShell), CommandLine::kStatusUsage);
  EXPECT_EQ(g_error,
            "bmedit: notes.txt is a file: name the game's folder, the one that holds userdata; try "
            "'bmedit --help'\n");
  Reset({});
  EXPECT_EQ(Answer("/no/such/game", kShell), CommandLine::kStatusUsage);
  EXPECT_EQ(g_error, "bmedit: /no/such/game: No such file or directory\n");
}

// A settings command takes the game's folder as the form does, and one that finds no save
// file there ends with its own status, the form's result line and the table's reason.
TEST(CommandLineAnswer, ASettingsCommandEntersTheGamesFolderAndGivesTheFormsReasons) {
  Reset({{"/games/bm", Entry::kDirectory},
         {"/games/bm/userdata", Entry::kDirectory},
         {"/games/bm/userdata/users.dat", Entry::kFile}});
  TestSupport::GameDir empty;  // where the core looks, since the host only pretends to enter
  empty.Enter();
  SimPc::PowerOn();
  Editor::ResetProgram();
  char program[] = "bmedit";
  char get[] = "--get";
  char key[] = "nukes";
  char save_file[] = "/games/bm/userdata/users.dat";
  char* argv[] = {program, get, key, save_file, nullptr};
  EXPECT_EQ(CommandLine::Answer(4, argv, kShell, kTexts), 3);
  empty.Leave();
  EXPECT_EQ(g_entered, "/games/bm");
  EXPECT_EQ(g_error,
            "\"userdata\\users.dat\" not found, aborting...\n"
            "bmedit: looked for S in /games/bm; N\n");
}

}  // namespace
