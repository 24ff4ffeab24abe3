// The settings commands through the real program (build/bmedit, or bmedit.exe under Wine),
// without a terminal: standard input, output and error on pipes, as in a script. What --set
// leaves is what the form leaves on the simulated PC for the same values; --list and --json
// show what the form would load, the JSON read by a real parser (python3's json); the
// refusals leave the file as it was, with its date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/setting_names.h"
#include "editor/settings_table.h"
#include "numfield/field_text.h"
#include "tests/platform/shared/command_line/settings_cases.h"
#include "tests/support/child_output.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

using SettingsCases::Left;

constexpr bool kUnderWine = BMEDIT_UNDER_WINE != 0;
// Windows' line end, where the answer goes into a pipe.
const std::string kLineEnd = kUnderWine ? "\r\n" : "\n";

struct Ran {
  int status;
  std::string out;
  std::string err;
};

// The program with `arguments`, in `directory`, standard input from /dev/null, its output and
// errors read whole. Under Wine the game directory is the current one, as Wine names it.
Ran RunProgram(const std::vector<std::string>& arguments, const std::string& directory,
               const std::string& input = "") {
  std::vector<std::string> command;
#if BMEDIT_UNDER_WINE
  command = {"sh", BMEDIT_WINE_RUN, BMEDIT_WINE_DIRECTORY, BMEDIT_COMMAND_PROGRAM};
#else
  command = {BMEDIT_COMMAND_PROGRAM};
#endif
  command.insert(command.end(), arguments.begin(), arguments.end());
  int out_pipe[2];
  int err_pipe[2];
  int in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) {
    ADD_FAILURE() << "pipe";
    return {-1, "", ""};
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(in_pipe[0], STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      close(fd);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (!input.empty()) (void)!write(in_pipe[1], input.data(), input.size());
  close(in_pipe[1]);
  // The errors are a line or two: they fit the pipe while the output is read.
  int status = -1;
  const std::string out = TestSupport::ReadToEndAndReap(out_pipe[0], child, &status);
  std::string err;
  char buffer[4096];
  for (ssize_t got; (got = read(err_pipe[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, static_cast<size_t>(got));
  }
  close(err_pipe[0]);
  return {status, out, err};
}

// A game directory holding `start` as its save file, stamped kStamp.
struct Game {
  TestSupport::GameDir dir;
  explicit Game(const std::vector<uint8_t>& start) {
    dir.WriteProfile(start);
    dir.SetModificationTime(TestSupport::kProfileFile, SettingsCases::kStamp);
  }
  Left LeftWith(int status) const { return SettingsCases::LeftIn(dir, status); }
};

std::vector<std::string> SetArguments(const std::vector<std::string>& assignments) {
  std::vector<std::string> arguments;
  for (const std::string& assignment : assignments) {
    arguments.push_back("--set");
    arguments.push_back(assignment);
  }
  return arguments;
}

TEST(SettingsCommandsE2eTest, SetLeavesWhatTheFormLeaves) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  for (const SettingsCases::SetCase& c : SettingsCases::AcceptedCases()) {
    SCOPED_TRACE(c.name);
    const Left form = SettingsCases::SaveThroughTheForm(start, c.typed);
    ASSERT_EQ(form.status, 0);
    Game game(start);
    const Ran ran = RunProgram(SetArguments(c.assignments), game.dir.Path());
    const Left left = game.LeftWith(ran.status);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(left.bytes, form.bytes);
    EXPECT_EQ(left.stamp, form.stamp);
    EXPECT_EQ(left.backup, start) << "the file as it was before the save";
    EXPECT_EQ(left.backup_stamp, form.backup_stamp);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "");
  }
}

// A backup that cannot be made (its part's name taken by a folder, as a full disk or a folder
// that cannot be written would refuse it) refuses --set as it refuses the form's save: nothing
// written, the result line, the reason below it, and status 5.
TEST(SettingsCommandsE2eTest, ABackupThatCannotBeMadeRefusesTheSet) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  Game game(start);
  game.dir.MakeDirectory("userdata/USERS.DAT.BAK.part");
  const Ran ran = RunProgram({"--set", "nukes=9"}, game.dir.Path());
  EXPECT_EQ(ran.status, 5);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(ran.err.rfind("\"userdata\\users.dat\" can't be written to disk..." + kLineEnd, 0), 0U)
      << ran.err;
  const size_t second = ran.err.find('\n') + 1;
  EXPECT_EQ(ran.err.find("bmedit: nothing was written to ", second), second) << ran.err;
  EXPECT_NE(ran.err.find(": its backup, ", second), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find(", could not be made (", second), std::string::npos) << ran.err;
  const Left left = game.LeftWith(ran.status);
  EXPECT_EQ(left.bytes, start);
  EXPECT_EQ(left.stamp, SettingsCases::kStamp);
  EXPECT_TRUE(left.backup.empty());
}

// Slashes in Windows' spelling; on the terminal the game named by its save file, as a file
// manager drops it, from another directory.
TEST(SettingsCommandsE2eTest, TheOtherSpellingsSaveAlike) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  const Left form = SettingsCases::SaveThroughTheForm(start, {{1, "12"}, {7, "3"}});
  Game game(start);
  TestSupport::GameDir elsewhere;
  const Ran ran = kUnderWine ? RunProgram({"/SET", "nukes=12", "/set", "mega=3"}, game.dir.Path())
                             : RunProgram({"--set=nukes=12", "--set", "mega=3",
                                           game.dir.PathOf(TestSupport::kProfileFile)},
                                          elsewhere.Path());
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(game.LeftWith(ran.status).bytes, form.bytes);
  EXPECT_EQ(game.LeftWith(ran.status).stamp, form.stamp);
}

TEST(SettingsCommandsE2eTest, RefusalsLeaveTheFileAsItWas) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  for (const SettingsCases::Refusal& r : SettingsCases::Refusals()) {
    SCOPED_TRACE(r.name);
    Game game(start);
    const Ran ran = RunProgram(r.arguments, game.dir.Path());
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_NE(ran.err.find(r.error), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find('\n'), ran.err.size() - 1) << "one line: " << ran.err;
    EXPECT_EQ(game.dir.ReadProfile(), start);
    EXPECT_EQ(game.dir.ModificationTime(TestSupport::kProfileFile), SettingsCases::kStamp);
  }
}

// The form's result lines and below them the reasons that follow the form, each with a
// status of its own, the file untouched with its date.
TEST(SettingsCommandsE2eTest, TheFilesRefusalsAreTheForms) {
  const std::vector<uint8_t> usual = RecordLayout::UsualProfile();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // empty: no save file
    bool read_only;
    int status;
    std::string line;    // the first line on standard error
    std::string reason;  // in the line below it
  };
  const std::string looked_for = std::string("bmedit: looked for ") +
                                 (kUnderWine ? "userdata\\users.dat" : "userdata/users.dat");
  const Case cases[] = {
      {"not found", {}, false, 3, "\"userdata\\users.dat\" not found, aborting...", looked_for},
      {"read-only", usual, true, 4, "\"userdata\\users.dat\" can't be opened for Read/Write...",
       " is read-only: "},
      {"too short", std::vector<uint8_t>(RecordLayout::kSmallestFile - 1, 7), false, 100,
       "Runtime error 100 at ",
       " holds " + std::to_string(RecordLayout::kSmallestFile - 1) + " bytes: too few"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--set", "nukes=4"}, std::vector<std::string>{"--list"},
          std::vector<std::string>{"--get", "nukes"}}) {
      SCOPED_TRACE(std::string(c.name) + " " + arguments[0]);
      TestSupport::GameDir game;
      game.MakeDirectory(TestSupport::kUserdataDirectory);
      if (!c.bytes.empty()) {
        game.WriteProfile(c.bytes);
        game.SetModificationTime(TestSupport::kProfileFile, SettingsCases::kStamp);
        if (c.read_only) game.SetMode(TestSupport::kProfileFile, 0444);
      }
      const Ran ran = RunProgram(arguments, game.Path());
      EXPECT_EQ(ran.status, c.status);
      EXPECT_EQ(ran.out, "");
      EXPECT_EQ(ran.err.rfind(c.line, 0), 0U) << ran.err;
      const size_t second = ran.err.find('\n') + 1;
      EXPECT_NE(ran.err.find(c.reason, second), std::string::npos) << ran.err;
      EXPECT_EQ(ran.err.rfind("bmedit: ", second), second) << ran.err;
      if (!c.bytes.empty()) {
        EXPECT_EQ(game.ReadProfile(), c.bytes);
        EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), SettingsCases::kStamp);
      }
    }
  }
}

// The save files the list is tried on: the demo game's, and stored values that the form shows
// otherwise than it takes them (wider than the field, outside the limits).
std::vector<std::pair<std::string, std::vector<uint8_t>>> ListedFiles() {
  std::vector<uint8_t> demo;
  EXPECT_TRUE(TestSupport::ReadWholeFile(
      std::string(BMEDIT_SOURCE_DIR) + "/examples/demo-game/userdata/USERS.DAT", demo));
  std::vector<uint8_t> wide = RecordLayout::UsualProfile();
  wide[29] = 99;   // Mission 100: the field takes 10
  wide[41] = 200;  // Nukes 200: the field takes 20
  wide[65] = 12;   // Mega Laser Parts 12: outside, the field takes 1
  std::vector<uint8_t> outside = RecordLayout::UsualProfile();
  outside[29] = 0;   // Mission 1: below its limits
  outside[41] = 99;  // Nukes 99: above
  outside[65] = 5;   // Mega Laser Parts 5: above
  return {{"demo", demo}, {"wide", wide}, {"outside", outside}};
}

TEST(SettingsCommandsE2eTest, ListShowsWhatTheFormLoads) {
  for (const auto& [name, bytes] : ListedFiles()) {
    SCOPED_TRACE(name);
    Game game(bytes);
    const Ran ran = RunProgram({"--list"}, game.dir.Path());
    ASSERT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    const Editor::SettingValues loaded = RecordLayout::SettingsIn(bytes);
    std::istringstream lines(ran.out);
    std::string line;
    for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
      ASSERT_TRUE(std::getline(lines, line));
      ASSERT_TRUE(line.size() >= kLineEnd.size() - 1);
      if (kUnderWine) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
      }
      EXPECT_LE(line.size(), 80U) << line;
      const Editor::SettingRow& row = Editor::kSettings[i];
      const std::string label(row.label.chars, row.label.length);
      EXPECT_EQ(line.rfind(label, 0), 0U) << line;
      std::istringstream words(line.substr(label.size()));
      int32_t value = 0, lower = 0, upper = 0;
      std::string to;
      words >> value >> lower >> to >> upper;
      EXPECT_EQ(value, loaded.values[i]) << line;
      EXPECT_EQ(lower, row.lower) << line;
      EXPECT_EQ(to, "to") << line;
      EXPECT_EQ(upper, row.upper) << line;
      const bool outside = value < row.lower || value > row.upper;
      EXPECT_EQ(line.find("out of limits") != std::string::npos, outside) << line;
      const int32_t entered = NumField::EnteredValue(value, row.width);
      const std::string takes = "field takes " + std::to_string(entered);
      EXPECT_EQ(line.find(takes) != std::string::npos, entered != value) << line;
    }
    EXPECT_FALSE(std::getline(lines, line)) << "more than the settings: " << line;
    EXPECT_EQ(game.dir.ReadProfile(), bytes);
    EXPECT_EQ(game.dir.ModificationTime(TestSupport::kProfileFile), SettingsCases::kStamp);
  }
}

// python3's json reads the answer and prints each setting as one line of its fields.
constexpr const char* kJsonReader =
    "import json, sys\n"
    "answer = json.load(sys.stdin)\n"
    "print(answer['file'])\n"
    "for key, s in answer['settings'].items():\n"
    "    print(key, s['value'], s['lower'], s['upper'], s['in_limits'], s['field'], s['name'],\n"
    "          '|' + s['label'] + '|')\n";

std::string ReadJson(const std::string& json) {
  TestSupport::GameDir scratch;
  TestSupport::WriteWholeFile(scratch.PathOf("answer.json"),
                              std::vector<uint8_t>(json.begin(), json.end()));
  TestSupport::WriteWholeFile(scratch.PathOf("read.py"),
                              std::vector<uint8_t>(kJsonReader, kJsonReader + strlen(kJsonReader)));
  const std::string command =
      "python3 '" + scratch.PathOf("read.py") + "' < '" + scratch.PathOf("answer.json") + "' 2>&1";
  std::string printed;
  FILE* reader = popen(command.c_str(), "r");
  if (reader == nullptr) return "popen failed";
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, reader)) > 0;)
    printed.append(buffer, got);
  pclose(reader);
  return printed;
}

TEST(SettingsCommandsE2eTest, JsonHoldsTheSameForTools) {
  for (const auto& [name, bytes] : ListedFiles()) {
    SCOPED_TRACE(name);
    Game game(bytes);
    const Ran ran = RunProgram({"--json"}, game.dir.Path());
    ASSERT_EQ(ran.status, 0) << ran.err;
    const Editor::SettingValues loaded = RecordLayout::SettingsIn(bytes);
    std::string expected;
    for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
      const Editor::SettingRow& row = Editor::kSettings[i];
      ShortText key, setting_name;
      Editor::ShortKey(i, key);
      Editor::SettingName(i, setting_name);
      const int32_t value = loaded.values[i];
      expected += std::string(reinterpret_cast<char*>(key.chars), key.length) + " " +
                  std::to_string(value) + " " + std::to_string(row.lower) + " " +
                  std::to_string(row.upper) + " " +
                  (value < row.lower || value > row.upper ? "False" : "True") + " " +
                  std::to_string(NumField::EnteredValue(value, row.width)) + " " +
                  std::string(reinterpret_cast<char*>(setting_name.chars), setting_name.length) +
                  " |" + std::string(row.label.chars, row.label.length) + "|\n";
    }
    const std::string printed = ReadJson(ran.out);
    const size_t first_line = printed.find('\n');
    ASSERT_NE(first_line, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(first_line + 1), expected);
    const std::string file = printed.substr(0, first_line);
    if (kUnderWine) {
      EXPECT_EQ(file.substr(file.size() - 19), "\\userdata\\users.dat") << file;
    } else {
      EXPECT_EQ(file, game.dir.PathOf(TestSupport::kProfileFile));
    }
  }
}

#if !BMEDIT_UNDER_WINE
// A game directory whose name JSON must escape, and one that is no UTF-8: the answer is still
// JSON, and the name comes back as it was where it can.
TEST(SettingsCommandsE2eTest, JsonEscapesTheFilesName) {
  TestSupport::GameDir outer;
  const std::string odd = "quote\" back\\slash\ttab \xc3\xa9 \xff";
  outer.MakeDirectory(odd);
  outer.MakeDirectory(odd + "/userdata");
  outer.WriteFile(odd + "/userdata/users.dat", RecordLayout::UsualProfile());
  const Ran ran = RunProgram({"--json", odd}, outer.Path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  const std::string printed = ReadJson(ran.out);
  const std::string file = printed.substr(0, printed.find('\n'));
  EXPECT_EQ(file,
            outer.PathOf("quote\" back\\slash\ttab \xc3\xa9 \xef\xbf\xbd/userdata/users.dat"));
}
#endif

TEST(SettingsCommandsE2eTest, GetPrintsOneValueAlone) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  const Editor::SettingValues loaded = RecordLayout::SettingsIn(start);
  Game game(start);
  for (const char* key : {"mission", "Shield Level", "MEGA"}) {
    SCOPED_TRACE(key);
    const uint8_t index = Editor::FindSetting(reinterpret_cast<const uint8_t*>(key),
                                              static_cast<uint8_t>(strlen(key)));
    const Ran ran = RunProgram({"--get", key}, game.dir.Path());
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, std::to_string(loaded.values[index]) + kLineEnd);
    EXPECT_EQ(ran.err, "");
  }
  EXPECT_EQ(game.dir.ReadProfile(), start);
  EXPECT_EQ(game.dir.ModificationTime(TestSupport::kProfileFile), SettingsCases::kStamp);
}

}  // namespace
