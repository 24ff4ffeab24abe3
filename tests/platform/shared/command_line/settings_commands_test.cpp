// The settings commands on the simulated PC, against the form itself: what --set writes is
// what the form writes when the same values are typed into it and Esc is pressed, and every
// refusal leaves the file as it was, unopened.
#include "platform/shared/command_line/settings_commands.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "editor/setting_names.h"
#include "numfield/field_text.h"
#include "platform/platform.h"
#include "platform/sim/sim_pc.h"
#include "tests/platform/shared/command_line/settings_cases.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"

namespace {

using SettingsCases::Left;

// With every habit off, only the dashed spelling is a command: the table at the end expects
// "/list" not to be taken as one.
constexpr CommandLine::Habits kShell = {false, false, false, false};
// With every habit on, "/LIST" and "/Get" are commands too, whatever their case, and a quote left
// at the end of a directory is read as a backslash.
constexpr CommandLine::Habits kWindows = {true, true, true, true};

// The command's arguments, made before the run: the body holds nothing that needs unwinding,
// since the program's end returns from it by a jump.
std::vector<std::string> g_arguments;
// Points into the strings of g_arguments and ends with a null, as a C program's argv does. It must
// be rebuilt whenever g_arguments changes.
std::vector<char*> g_argv;

// Plays the program's main: parse, run, end with the status. The test harness calls it without
// parameters, so the words reach it through the globals.
void CommandBody() {
  SettingsCommands::Request request;
  // The closing null is not counted: "bmedit" and "--list" make three entries and an argc of 2.
  const int argc = static_cast<int>(g_argv.size() - 1);
  // Stays as it is when Parse refuses the line, so a refusal ends the program with the usage
  // status and Run is not reached.
  int status = SettingsCommands::kStatusUsage;
  if (SettingsCommands::Parse(argc, g_argv.data(), kShell, request)) {
    status = SettingsCommands::Run(request, "/games/blastmoor/userdata/users.dat");
  }
  Platform::EndProgram(static_cast<uint8_t>(status));
}

// What one run left behind, copied out so that it can still be compared after the game directory
// is gone and the machine has been started again.
struct CommandRun {
  Left left;
  std::string out;
  std::string err;
  std::string dos_output;  // the platform's standard output: a failed file operation's line
  // Calls of the open service during the run; zero shows that a refusal came before the file was
  // touched.
  uint32_t opens;
};

// The command on the simulated PC in a game directory holding `start` (stamped kStamp), with
// `faults` armed before it runs.
CommandRun RunCommand(const std::vector<std::string>& arguments, const std::vector<uint8_t>& start,
                      const std::vector<SimPc::FileFault>& faults = {}) {
  TestSupport::GameDir game;
  game.WriteProfile(start);
  // Stamped after the write, because writing the profile would itself give the file a new date.
  game.SetModificationTime(TestSupport::kProfileFile, SettingsCases::kStamp);
  game.Enter();
  SimPc::PowerOn();
  Editor::ResetProgram();
  for (const SimPc::FileFault& fault : faults) {
    SimPc::InjectFileFault(static_cast<SimPc::FileService>(fault.service), fault.skip, fault.error);
  }
  g_arguments = arguments;
  // Word 0 is the program's name, as in any argv, so the arguments proper start at 1.
  g_arguments.insert(g_arguments.begin(), "bmedit");
  g_argv.clear();
  // The pointers are taken only now that the name is in place: the insertion moves the strings,
  // and earlier pointers would be left dangling.
  for (std::string& argument : g_arguments) g_argv.push_back(argument.data());
  g_argv.push_back(nullptr);
  const SimPc::RunEnd end = SimPc::RunInProcess(&CommandBody);
  const SettingsCommands::Output& out = SettingsCommands::StandardOutput();
  const SettingsCommands::Output& err = SettingsCommands::StandardError();
  // Collected before Leave, while the game directory is still the current one. A run that did not
  // end through the program's end reports -1, which no command can give, since CommandBody narrows
  // its status to 0 to 255.
  CommandRun run{SettingsCases::LeftIn(game, end.ended ? SimPc::Machine().exit_status : -1),
                 std::string(out.text, out.length), std::string(err.text, err.length),
                 std::string(SimPc::Machine().stdout_text, SimPc::Machine().stdout_length),
                 SimPc::Machine().service_calls[SimPc::kServiceOpen]};
  game.Leave();
  return run;
}

// The form is the oracle. Each case is typed into the form and given to the command, both from the
// same starting bytes, and the two results must agree in file, date and backup.
TEST(SettingsCommandsTest, SetWritesWhatTheFormWritesForTheSameValues) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  for (const SettingsCases::SetCase& c : SettingsCases::AcceptedCases()) {
    SCOPED_TRACE(c.name);
    const Left form = SettingsCases::SaveThroughTheForm(start, c.typed);
    // Without a successful save by the form there is nothing to compare with, so the test stops
    // here.
    ASSERT_EQ(form.status, 0);
    // The form took every value: the oracle itself did what the case says.
    Editor::SettingValues expected = RecordLayout::SettingsIn(start);
    for (const SettingsCases::Typed& typed : c.typed) {
      // Only the typed settings are replaced, converted from their text as a field converts it;
      // the others keep the values read from the starting file.
      expected.values[typed.setting] = NumField::ConvertText(TestSupport::ToShortText(typed.value));
    }
    EXPECT_EQ(form.bytes, RecordLayout::Saved(start, expected));

    std::vector<std::string> arguments;
    // Every assignment gets a --set of its own, so two assignments make four words on one command
    // line.
    for (const std::string& assignment : c.assignments) {
      arguments.push_back("--set");
      arguments.push_back(assignment);
    }
    const CommandRun command = RunCommand(arguments, start);
    EXPECT_EQ(command.left.status, 0);
    EXPECT_EQ(command.left.bytes, form.bytes);
    EXPECT_EQ(command.left.stamp, form.stamp);
    // The save puts the old date back: the rewritten file still carries the stamp it had before
    // the run.
    EXPECT_EQ(command.left.stamp, SettingsCases::kStamp);
    // The same backup: the file as it was before the save, with its date.
    EXPECT_EQ(form.backup, start);
    EXPECT_EQ(form.backup_stamp, SettingsCases::kStamp);
    EXPECT_EQ(command.left.backup, form.backup);
    EXPECT_EQ(command.left.backup_stamp, form.backup_stamp);
    EXPECT_EQ(command.out, "");
    EXPECT_EQ(command.err, "");
  }
}

TEST(SettingsCommandsTest, ARefusedCommandLineOpensNothing) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  for (const SettingsCases::Refusal& r : SettingsCases::Refusals()) {
    SCOPED_TRACE(r.name);
    const CommandRun run = RunCommand(r.arguments, start);
    EXPECT_EQ(run.left.status, SettingsCommands::kStatusUsage);
    EXPECT_EQ(run.opens, 0U);
    EXPECT_EQ(run.left.bytes, start);
    EXPECT_EQ(run.left.stamp, SettingsCases::kStamp);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(r.error), std::string::npos) << run.err;
    // The first line break must also be the last character, which allows one line and no more.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

// The ways the form's save fails fail the command alike, with the form's words and a status
// of their own; the file keeps its bytes and its date.
TEST(SettingsCommandsTest, TheSavesFailuresAreTheForms) {
  const std::vector<uint8_t> start = RecordLayout::UsualProfile();
  const std::string not_written = "\"userdata\\users.dat\" can't be written to disk...\n";
  // One failure of the save: the service that fails and what the command must then report and
  // leave on disk.
  struct Case {
    const char* name;
    SimPc::FileFault fault;
    int status;
    std::string err;
    bool written;  // the bytes were handed over before the failure
  };
  const Case cases[] = {
      {"changed by another program",
       {SimPc::kServiceCheckUnchanged, 0, ESTALE, true},
       SettingsCommands::kStatusNotSaved,
       not_written,
       false},
      {"the disk refuses the flush",
       {SimPc::kServiceFlush, 0, EIO, true},
       SettingsCommands::kStatusNotSaved,
       not_written,
       true},
      {"its backup cannot be made",
       {SimPc::kServiceKeepBackup, 0, ENOSPC, true},
       SettingsCommands::kStatusNotSaved,
       not_written,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The value has to differ from the one in the usual profile, or the flush case could not tell
    // a written file from an untouched one.
    const CommandRun run = RunCommand({"--set", "nukes=9"}, start, {c.fault});
    EXPECT_EQ(run.left.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // A refused flush comes after the write, so the new bytes are already in the file; the other
    // two failures come before it and leave the old ones.
    EXPECT_EQ(run.left.bytes == start, !c.written);
    if (!c.written) {
      EXPECT_EQ(run.left.stamp, SettingsCases::kStamp);
      // The counters still belong to this run, since the machine is powered on again only by the
      // next RunCommand.
      EXPECT_EQ(SimPc::Machine().service_calls[SimPc::kServiceWrite], 0U);
    }
  }
}

TEST(SettingsCommandsTest, AFileTooShortEndsAsTheFormDoes) {
  for (const char* command : {"--list", "--set"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments = {command};
    // --set needs an assignment to get past the parser and reach the file; --list stands alone.
    if (std::string(command) == "--set") arguments.push_back("nukes=2");
    // One byte below the smallest size that loads, so this is the boundary itself.
    const std::vector<uint8_t> start(RecordLayout::kSmallestFile - 1, 7);
    const CommandRun run = RunCommand(arguments, start);
    EXPECT_EQ(run.left.status, 100);
    // A search backwards from position 0 can match only at the start, so this asks whether the
    // line begins with these words. The address after them is left open.
    EXPECT_EQ(run.dos_output.rfind("Runtime error 100 at ", 0), 0U) << run.dos_output;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.left.bytes, start);
  }
}

TEST(SettingsCommandsTest, GetPrintsTheValueAsTheFormLoadsIt) {
  std::vector<uint8_t> start = RecordLayout::UsualProfile();
  start[Editor::kSettings[0].offset] = 99;  // Mission 100: wider than its field
  // The expected values come from the record as the form loads it, not from the raw byte, so the
  // Mission value too wide for its field is expected as the form would hold it.
  const Editor::SettingValues loaded = RecordLayout::SettingsIn(start);
  for (uint8_t i = 0; i < Editor::kSettingCount; ++i) {
    ShortText key;
    // Every setting is asked for by the short key the editor itself makes for it, so a new setting
    // is covered without a change here.
    Editor::ShortKey(i, key);
    const CommandRun run =
        RunCommand({"--get", std::string(reinterpret_cast<char*>(key.chars), key.length)}, start);
    EXPECT_EQ(run.left.status, 0);
    EXPECT_EQ(run.out, std::to_string(loaded.values[i]) + "\n");
    EXPECT_EQ(run.left.bytes, start);
    EXPECT_EQ(run.left.stamp, SettingsCases::kStamp);
  }
}

}  // namespace

namespace {

// The outcome of one parse. When the line asks for no settings command, ok stays false and err
// stays empty, because Parse is not called.
struct Parsed {
  bool asked;
  bool ok;
  SettingsCommands::Request request;
  std::string err;
};

Parsed ParseLine(std::vector<std::string> words, const CommandLine::Habits& habits) {
  // Static, as is argv below, so that the words outlive the call: a request pointing into them
  // stays readable until the next ParseLine replaces them.
  static std::vector<std::string> kept;
  kept = std::move(words);
  kept.insert(kept.begin(), "bmedit");
  static std::vector<char*> argv;
  argv.clear();
  for (std::string& word : kept) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(kept.size());
  // Asked decides first whether the words hold a settings command at all; Parse is only for lines
  // where they do.
  Parsed parsed{SettingsCommands::Asked(argc, argv.data(), habits), false, {}, ""};
  if (parsed.asked) {
    parsed.ok = SettingsCommands::Parse(argc, argv.data(), habits, parsed.request);
    const SettingsCommands::Output& err = SettingsCommands::StandardError();
    parsed.err.assign(err.text, err.length);
  }
  return parsed;
}

TEST(SettingsCommandsTest, TheCommandLineIsReadInEachPlatformsSpelling) {
  using SettingsCommands::Command;
  struct Case {
    std::vector<std::string> words;
    CommandLine::Habits habits;
    bool asked;
    Command command;
    std::string directory;
  };
  // --json wins over a --list beside it, and the directory may stand before or after the command.
  // After "--" a word is plain: "--odd" is then a directory, and "--list" is no command. The last
  // row is a quoted Windows path ending in a backslash, whose closing quote arrives as part of the
  // word.
  const Case cases[] = {
      {{"--list"}, kShell, true, Command::kList, ""},
      {{"game", "--json"}, kShell, true, Command::kJson, "game"},
      {{"--list", "--json"}, kShell, true, Command::kJson, ""},
      {{"--get=nukes", "game"}, kShell, true, Command::kGet, "game"},
      {{"--set=nukes=3"}, kShell, true, Command::kSet, ""},
      {{"--set", "nukes=3", "--", "--odd"}, kShell, true, Command::kSet, "--odd"},
      {{"--", "--list"}, kShell, false, Command::kNone, ""},
      {{"/list"}, kShell, false, Command::kNone, ""},
      {{"game"}, kShell, false, Command::kNone, ""},
      {{"--help"}, kShell, false, Command::kNone, ""},
      {{"/LIST"}, kWindows, true, Command::kList, ""},
      {{"/Get", "mega"}, kWindows, true, Command::kGet, ""},
      {{"/set", "mega=1", "C:\\Games\\Blast Moor\""},
       kWindows,
       true,
       Command::kSet,
       "C:\\Games\\Blast Moor\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    const Parsed parsed = ParseLine(c.words, c.habits);
    EXPECT_EQ(parsed.asked, c.asked);
    // Parse did not run for such a line, so the request holds nothing to compare.
    if (!c.asked) continue;
    EXPECT_TRUE(parsed.ok) << parsed.err;
    EXPECT_EQ(parsed.request.command, c.command);
    EXPECT_EQ(std::string(parsed.request.game_directory), c.directory);
  }
}

}  // namespace
