// build/bmedit's command line end to end: the help and the version without a terminal, the
// refusals before anything is opened, and the game directory given as the argument.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/save_record.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/terminal/terminal_run.h"

namespace {

using TestSupport::FileTime;
using TestSupport::GameDir;

constexpr FileTime kStamp{784042930, 123456789};

struct Outcome {
  int status = -1;  // -1 when it did not exit normally
  std::string out;
  std::string error;
};

std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Runs build/bmedit with `arguments` in `directory`, with no terminal anywhere (standard
// input /dev/null, the outputs to files) and no TERM: what the command line answers must
// need none.
Outcome RunWithoutTerminal(const std::string& directory, const std::vector<std::string>& arguments,
                           const std::string& scratch) {
  const std::string out_path = scratch + "/out.txt";
  const std::string error_path = scratch + "/error.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(directory.c_str()) != 0) _exit(120);
    unsetenv("TERM");
    const int null_fd = open("/dev/null", O_RDONLY);
    const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int error_fd = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null_fd < 0 || out_fd < 0 || error_fd < 0) _exit(121);
    dup2(null_fd, STDIN_FILENO);
    dup2(out_fd, STDOUT_FILENO);
    dup2(error_fd, STDERR_FILENO);
    std::vector<char*> argv = {const_cast<char*>("bmedit")};
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(E2e::ProgramPath(), argv.data());
    _exit(122);
  }
  Outcome outcome;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.out = Slurp(out_path);
  outcome.error = Slurp(error_path);
  return outcome;
}

// Counting bytes with the settings in range: Mission 4, Nukes 3, Shield Level 2,
// Gun Power Up 5, Speed Up 4, Rapid Fire 1, Spread Shot 2, Mega Laser Parts 1.
std::vector<uint8_t> SampleProfile() {
  const Editor::SettingValues settings{{4, 3, 2, 5, 4, 1, 2, 1}};
  return RecordLayout::WithSettings(TestSupport::CountingBytes(96), settings);
}

// A game directory with a save of known bytes and stamp, and a scratch directory beside it
// for the outputs.
class CommandLineEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.WriteProfile(SampleProfile());
    game_.SetModificationTime(TestSupport::kProfileFile, kStamp);
  }
  void ExpectProfileUntouched() {
    EXPECT_EQ(game_.ReadProfile(), SampleProfile());
    EXPECT_EQ(game_.ModificationTime(TestSupport::kProfileFile), kStamp);
  }
  Outcome Run(const std::vector<std::string>& arguments) {
    return RunWithoutTerminal(game_.Path(), arguments, scratch_.Path());
  }

  GameDir game_;
  GameDir scratch_;
};

TEST_F(CommandLineEndToEnd, HelpAndVersionNeedNoTerminalAndTouchNothing) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: bmedit [GAME_DIR]\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("Ctrl-C"), std::string::npos);
  EXPECT_EQ(help.error, "");

  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "bmedit " BMEDIT_VERSION "\n");
  EXPECT_EQ(version.error, "");
  ExpectProfileUntouched();
}

// The help in a terminal's words, read on 80 columns and through a pager: whole lines, the
// terminal's break key, the manual page.
TEST_F(CommandLineEndToEnd, TheHelpIsInTheTerminalsWordsAndFitsEightyColumns) {
  const std::string help = Run({"--help"}).out;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  for (const char* needed : {"\n  Ctrl-\\ (Ctrl-Break)   stop at once", "a smaller\nterminal shows",
                             "cannot start on this terminal", "\nMore in the manual: man bmedit\n",
                             "userdata\ndirectory or userdata/users.dat name it too"}) {
    EXPECT_NE(help.find(needed), std::string::npos) << needed << "\nin\n" << help;
  }
}

// A help that cannot be written is no success.
TEST_F(CommandLineEndToEnd, AHelpThatCannotBeWrittenFails) {
  const pid_t child = fork();
  if (child == 0) {
    const int full = open("/dev/full", O_WRONLY);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (full < 0 || null_fd < 0) _exit(120);
    dup2(full, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execl(E2e::ProgramPath(), "bmedit", "--help", static_cast<char*>(nullptr));
    _exit(121);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST_F(CommandLineEndToEnd, ABadCommandLineIsOneLineOnStandardErrorAndStatusTwo) {
  game_.WriteFile("notes.txt", {'h', 'i'});
  game_.WriteFile("userdata/notes.txt", {'h', 'i'});
  game_.WriteFile("users.dat", {'h', 'i'});
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--foo"}, "bmedit: unknown option '--foo'; try 'bmedit --help'\n"},
      {{"-x", "."}, "bmedit: unknown option '-x'; try 'bmedit --help'\n"},
      {{".", "."},
       "bmedit: one game directory at most, not also '.'; a name with blanks goes in quotes: "
       "\". .\"\n"},
      {{"/no/such/game"}, "bmedit: /no/such/game: No such file or directory\n"},
      {{"notes.txt"},
       "bmedit: notes.txt is a file: name the game's folder, the one that holds userdata; try "
       "'bmedit --help'\n"},
      {{"userdata/notes.txt"},
       "bmedit: userdata/notes.txt is a file: name the game's folder, the one that holds "
       "userdata; try 'bmedit --help'\n"},
      {{"users.dat"},
       "bmedit: users.dat is a file: name the game's folder, the one that holds userdata; try "
       "'bmedit --help'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(outcome.out, "");
  }
  ExpectProfileUntouched();
}

// Started elsewhere, with the game directory named relative to where it starts: the form
// shows that profile file's values, and Ctrl-C leaves it as it was.
TEST_F(CommandLineEndToEnd, TheGameDirectoryAsArgumentIsEditedFromElsewhere) {
  const std::string& path = game_.Path();
  const std::string parent = path.substr(0, path.rfind('/'));
  E2e::RunOptions options;
  options.arguments = {path.substr(path.rfind('/') + 1)};
  E2e::ProgramRun run(parent.empty() ? "/" : parent, options);
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 4\u2592")) << run.Row(4);
  EXPECT_TRUE(run.WaitForText(5, 0, "Nukes     : 3"));
  EXPECT_TRUE(run.WaitForText(10, 0, "Gun Power Up (Game Max 19) : 5"));
  EXPECT_TRUE(run.WaitForText(14, 0, "Mega Laser Parts           : 1"));
  run.tmux().SendKeys({"BSpace", "9", "C-c"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  EXPECT_EQ(run.Row(0), "Blastmoor v1.0 - SaveGame Editor");
  EXPECT_EQ(run.Row(1), "Changes were aborted...");
  ExpectProfileUntouched();
}

// The save file given, as a file manager drops it, or its userdata folder, names its game in
// any letter case: the run is the one in the game's folder.
TEST_F(CommandLineEndToEnd, TheSaveFileOrItsFolderNamesItsGame) {
  GameDir dos_copy;  // a game copied from a DOS disk: every name in capitals
  dos_copy.MakeDirectory("USERDATA");
  dos_copy.WriteFile("USERDATA/USERS.DAT", SampleProfile());
  const std::string& path = game_.Path();
  const std::string parent = path.substr(0, path.rfind('/'));
  const std::string name = path.substr(path.rfind('/') + 1);
  struct Given {
    std::string started_in;
    std::string argument;
  };
  const Given kGiven[] = {
      {path, "userdata/users.dat"},
      {parent, name + "/userdata/users.dat"},
      {"/", path + "/userdata"},
      {"/", path + "//userdata/"},
      {parent, dos_copy.Path() + "/USERDATA/USERS.DAT"},
      {parent, dos_copy.Path() + "/USERDATA"},
  };
  for (const Given& given : kGiven) {
    SCOPED_TRACE(given.argument);
    E2e::RunOptions options;
    options.arguments = {given.argument};
    E2e::ProgramRun run(given.started_in, options);
    ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 4\u2592")) << run.Row(4);
    run.tmux().SendKeys({"C-c"});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    EXPECT_EQ(run.Row(1), "Changes were aborted...");
    EXPECT_EQ(run.Row(2), "");
  }
  ExpectProfileUntouched();
}

// The same run saves into that directory's file, not into one where it started.
TEST_F(CommandLineEndToEnd, EscSavesIntoTheGameDirectoryGiven) {
  GameDir elsewhere;
  elsewhere.WriteProfile(SampleProfile());
  E2e::RunOptions options;
  options.arguments = {game_.Path()};
  E2e::ProgramRun run(elsewhere.Path(), options);
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 19")) << run.Row(11);
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.Row(1), "SaveGame successfully updated, enjoy!");
  EXPECT_EQ(game_.ReadProfile(),
            RecordLayout::Saved(SampleProfile(), RecordLayout::SettingsIn(SampleProfile())));
  EXPECT_EQ(elsewhere.ReadProfile(), SampleProfile());
}

// Started where there is no save file, the program says below its own two lines, on standard
// error, where it looked and how to name the game's directory; the shell's prompt follows.
TEST_F(CommandLineEndToEnd, NoSaveFileSaysWhereItLookedOnStandardError) {
  GameDir elsewhere;
  char looked_in[PATH_MAX];
  ASSERT_NE(realpath(elsewhere.Path().c_str(), looked_in), nullptr);
  const std::string hint = "bmedit: looked for userdata/users.dat in " + std::string(looked_in) +
                           "; start bmedit in the game's directory, or name it: bmedit GAME_DIR";
  E2e::RunOptions options;
  options.columns = 240;  // the line on one row
  E2e::ProgramRun run(elsewhere.Path(), options);
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.Row(0), "Blastmoor v1.0 - SaveGame Editor");
  EXPECT_EQ(run.Row(1), "\"userdata\\users.dat\" not found, aborting...");
  EXPECT_EQ(run.Row(2), hint);
  EXPECT_EQ(run.tmux().State().cursor_y, 3);
  EXPECT_EQ(run.tmux().State().cursor_x, 0);

  // On standard error alone, and not after a run that found its file.
  const std::string error_file = scratch_.Path() + "/stderr.txt";
  for (const bool found : {false, true}) {
    SCOPED_TRACE(found ? "found" : "not found");
    E2e::RunOptions redirected;
    redirected.suffix = "2> '" + error_file + "'";
    E2e::ProgramRun quiet(found ? game_.Path() : elsewhere.Path(), redirected);
    if (found) {
      ASSERT_TRUE(quiet.WaitForText(11, 46, "Higher Limit")) << quiet.Row(11);
      quiet.tmux().SendKeys({"C-c"});
    }
    ASSERT_TRUE(quiet.WaitForEnd());
    EXPECT_EQ(quiet.Row(2), "");
    EXPECT_EQ(Slurp(error_file), found ? "" : hint + "\n");
  }
  ExpectProfileUntouched();
}

// Each run that ends without a save says why in one line on standard error, below the
// closing lines: another program that holds the file, a file too short to be a save, a file
// without its write bit (which the program takes as read-only, even for root); and a saved
// run that had two
// names to choose from says which one it edited.
TEST_F(CommandLineEndToEnd, EveryRefusalSaysWhyOnStandardError) {
  char game[PATH_MAX];
  ASSERT_NE(realpath(game_.Path().c_str(), game), nullptr);
  const std::string file = std::string(game) + "/userdata/users.dat";
  const std::string error_file = scratch_.Path() + "/stderr.txt";
  const auto run_to_end = [&](const std::vector<std::string>& keys) {
    E2e::RunOptions options;
    options.suffix = "2> '" + error_file + "'";
    E2e::ProgramRun run(game_.Path(), options);
    if (!keys.empty()) {
      EXPECT_TRUE(run.WaitForText(11, 46, "Higher Limit")) << run.Row(11);
      run.tmux().SendKeys(keys);
    }
    EXPECT_TRUE(run.WaitForEnd());
    return std::make_pair(run.ExitStatus(), Slurp(error_file));
  };
  {
    SCOPED_TRACE("held by another program");
    const int holder = open(file.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    const auto [status, error] = run_to_end({});
    close(holder);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, "bmedit: another program holds " + file +
                         " open, perhaps the game: close it, then start bmedit again\n");
  }
  {
    SCOPED_TRACE("too short");
    game_.WriteProfile(std::vector<uint8_t>(40, 1));
    const auto [status, error] = run_to_end({});
    EXPECT_EQ(status, 100);
    EXPECT_EQ(error, "bmedit: " + file +
                         " holds 40 bytes: too few for a Blastmoor save file, whose settings "
                         "are among its first " +
                         std::to_string(Editor::kRecordEnd) + " bytes\n");
  }
  {
    SCOPED_TRACE("read-only");
    game_.WriteProfile(SampleProfile());
    game_.SetMode(TestSupport::kProfileFile, 0444);
    const auto [status, error] = run_to_end({});
    game_.SetMode(TestSupport::kProfileFile, 0644);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, "bmedit: " + file +
                         " is read-only: allow writing to it (chmod u+w), then start bmedit "
                         "again\n");
  }
  {
    SCOPED_TRACE("two names in other letter case");
    game_.WriteProfile(SampleProfile());
    game_.WriteFile("userdata/USERS.DAT", SampleProfile());
    const auto [status, error] = run_to_end({"C-c"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, "bmedit: edited " + file +
                         "; its folder also holds USERS.DAT, the same name in other letter case, "
                         "which was left alone\n");
  }
}

}  // namespace
