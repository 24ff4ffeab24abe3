// bmedit.exe under Wine, end to end: the whole-program case table typed into a tmux pane and
// read back from it, each case also run on the simulated PC and the two screens compared;
// then what only a Windows run shows: the console's earlier text, the stamp to its 100 ns, a
// second instance, the prompt that holds a console of the program's own, the command line.
//
// The runs go through the launcher, which shares the console with bmedit.exe as a shell does
// (GetConsoleProcessList answers 2 under Wine), so they end without the prompt. Started by
// Wine directly, bmedit.exe is alone on its console (the answer is 1), as after a double
// click: that shows the prompt and the key that ends it.
//
// What Wine cannot show is not checked here: the cursor's shape (Wine's terminal console
// draws none, and tmux does not report one), the attributes (the cell mapping's suite checks
// them), real conhost's rendering, the close of the console window (a terminal has no window
// to close), and the tone's timing. Cases that start on a given DOS screen are skipped, as on
// the terminal: the console shows only what was written to it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/save_record.h"
#include "platform/shared/pc/cp437.h"
#include "platform/sim/sim_pc.h"
#include "platform/windows/close_prompt.h"
#include "tests/platform/windows/windows_run.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/support/sim_case.h"
#include "tests/terminal/pane_screen.h"

namespace {

using CaseTable::Case;
using CaseTable::Check;
using CaseTable::CheckKind;

constexpr const char* kCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";

// A row's characters as the eye sees them: 0 and 255 are blanks too; trailing blanks cut.
std::string Visible(const uint8_t* screen, int row) {
  std::string text = CaseChecks::RowOf(screen, row);
  for (char& ch : text) {
    if (ch == '\0' || static_cast<unsigned char>(ch) == 0xFF) ch = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The pane's rows, for messages.
std::string PaneText(E2e::ProgramRun& run) {
  std::string text;
  for (const std::string& row : run.tmux().Rows()) text += "|" + row + "\n";
  return text;
}

std::vector<Case> LoadCases() {
  const CaseTable::LoadResult loaded = CaseTable::LoadCaseFile(kCaseFile);
  if (!loaded.error.empty()) {
    ADD_FAILURE() << loaded.error;
    return {};
  }
  return loaded.cases;
}

// The same case on the simulated PC, to the same moment, in a game directory of its own.
struct Simulated {
  uint8_t screen[CaseChecks::kScreenBytes];
  int cursor_row, cursor_column;
  bool ended;
  uint8_t exit_status;
  std::string stdout_text;
};

Simulated RunOnTheSimulatedPc(const Case& game_case, size_t key_count) {
  Simulated simulated{};
  const std::string directory = TestSupport::MakeScratchDirectory();
  EXPECT_EQ(CaseTable::BuildGameDirectory(game_case, directory), "");
  SimCase::PrepareMachine(game_case, key_count);
  const SimPc::RunEnd end = SimCase::RunProgramIn(directory);
  std::memcpy(simulated.screen, SimPc::VisibleMemory(), CaseChecks::kScreenBytes);
  simulated.cursor_row = SimPc::Machine().cursor.row;
  simulated.cursor_column = SimPc::Machine().cursor.column;
  simulated.ended = end.ended;
  simulated.exit_status = SimPc::Machine().exit_status;
  simulated.stdout_text.assign(SimPc::Machine().stdout_text, SimPc::Machine().stdout_length);
  TestSupport::RemoveDirectoryTree(directory);
  return simulated;
}

// While the program waits, the console shows what the simulated PC's display holds; after a
// normal end, the rows the simulated PC's console transcript shows down to its cursor.
testing::AssertionResult AsOnTheSimulatedPc(const Simulated& simulated,
                                            const CaseChecks::ScreenSeen& seen, bool ended) {
  const int last_row = ended ? simulated.cursor_row : CaseChecks::kRows - 1;
  for (int row = 0; row <= last_row; ++row) {
    if (Visible(seen.screen, row) != Visible(simulated.screen, row)) {
      return testing::AssertionFailure()
             << "row " << row << " reads \"" << CaseTable::Printable(Visible(seen.screen, row))
             << "\", on the simulated PC \"" << CaseTable::Printable(Visible(simulated.screen, row))
             << "\"";
    }
  }
  if (!ended &&
      (seen.cursor_row != simulated.cursor_row || seen.cursor_column != simulated.cursor_column)) {
    return testing::AssertionFailure()
           << "cursor at " << seen.cursor_row << " " << seen.cursor_column
           << ", on the simulated PC at " << simulated.cursor_row << " " << simulated.cursor_column;
  }
  return testing::AssertionSuccess();
}

// After the end: on standard error, with Windows' line ends, the one line of reason of a run
// that ended without a save, and nothing else: where a run found no save file, the folder it
// looked in; a read-only file; a file too short to be a save (the runtime error 100).
void ExpectStandardError(const std::string& error_file, const std::string& directory,
                         const Case& game_case, int exit_status, E2e::ProgramRun& program) {
  bool not_found = false;
  for (const std::string& row : program.tmux().Rows()) {
    not_found = not_found || row == "\"userdata\\users.dat\" not found, aborting...";
  }
  std::string folder = "Z:" + directory;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const std::string file = folder + "\\userdata\\users.dat";
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestSupport::ReadWholeFile(error_file, bytes));
  std::string expected;
  std::vector<uint8_t> profile;
  if (not_found) {
    expected = "bmedit: looked for userdata\\users.dat in " + folder +
               "; copy bmedit.exe into the game's folder, the one that holds userdata, and start "
               "it there, or start it with that folder: bmedit \"C:\\Games\\Blast Moor\"\r\n";
  } else if (game_case.profile.read_only) {
    expected = "bmedit: " + file +
               " is read-only: clear \"Read-only\" in its Properties, then start bmedit.exe "
               "again\r\n";
  } else if (exit_status == 100 &&
             TestSupport::ReadWholeFile(directory + "/userdata/users.dat", profile) &&
             profile.size() < static_cast<size_t>(Editor::kRecordEnd)) {
    expected = "bmedit: " + file + " holds " + std::to_string(profile.size()) +
               " bytes: too few for a Blastmoor save file, whose settings are among its first " +
               std::to_string(Editor::kRecordEnd) + " bytes\r\n";
  }
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

class WindowsCaseTest : public testing::TestWithParam<Case> {};

// How long Wine may take to start bmedit.exe on a loaded machine (the first screen), and a
// shown screen to settle after keys.
constexpr int kWineStartMs = 15000;
constexpr int kSettleMs = 8000;

}  // namespace

namespace CaseTable {
void PrintTo(const Case& game_case, std::ostream* out) { *out << game_case.name; }
}  // namespace CaseTable

namespace {

TEST_P(WindowsCaseTest, RunsUnderWineAsOnTheSimulatedPc) {
  const Case& game_case = GetParam();
  if (game_case.dos_screen_given) GTEST_SKIP() << "the console shows only what was written";
  for (const CaseTable::Key& key : game_case.keys) {
    if (!WineRun::HowToType(key).possible) GTEST_SKIP() << "nothing types " << key.name;
  }
  const std::string directory = TestSupport::MakeScratchDirectory();
  ASSERT_EQ(CaseTable::BuildGameDirectory(game_case, directory), "");
  const std::string error_directory = TestSupport::MakeScratchDirectory();
  const std::string error_file = error_directory + "/stderr.txt";
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.suffix = "2> '" + error_file + "'";
    WineRun::Run run(directory, options);
    E2e::ProgramRun& program = run.program();
    size_t typed = 0;
    bool first_moment = true;
    for (const CaseTable::Checkpoint& checkpoint : game_case.checkpoints) {
      SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(checkpoint.line) +
                   (checkpoint.moment == CaseTable::Moment::kEnded ? ": ended" : ": waiting"));
      const bool ended = checkpoint.moment == CaseTable::Moment::kEnded;
      if (typed == 0 && checkpoint.key_count > 0) {
        // The form is up, and the console reads the terminal, before the first key.
        program.WaitUntil([&] { return program.Row(11).find("Higher Limit") != std::string::npos; },
                          kWineStartMs);
        run.WaitUntilReading();
      }
      run.TypeKeys(game_case.keys, typed, checkpoint.key_count);
      typed = checkpoint.key_count;
      if (ended) {
        ASSERT_TRUE(program.WaitForEnd(15000)) << "the program did not end; the pane:\n"
                                               << PaneText(program);
      }
      const int exit_status = ended ? program.ExitStatus() : -1;
      std::vector<const Check*> checks;
      for (const Check& check : checkpoint.checks) {
        // After an abnormal end the display was never printed; standard output was.
        if (ended && exit_status != 0 && check.kind != CheckKind::kBeeps) continue;
        if (PaneScreen::Observable(check)) checks.push_back(&check);
      }
      // The pane settles (a beep may still be sounding) until every check holds and it shows
      // what the simulated PC shows at the same moment. A first moment before any key (the
      // form as loaded) may come before Wine has even started the program: it is given
      // Wine's start, as the wait for the form before a first key is.
      const Simulated simulated = RunOnTheSimulatedPc(game_case, checkpoint.key_count);
      const bool compared = !ended || exit_status == 0;
      program.WaitUntil(
          [&] {
            const CaseChecks::ScreenSeen seen = PaneScreen::Seen(program);
            for (const Check* check : checks) {
              if (!PaneScreen::Holds(*check, seen, program, ended)) return false;
            }
            return !compared || AsOnTheSimulatedPc(simulated, seen, ended);
          },
          first_moment ? kWineStartMs : kSettleMs);
      first_moment = false;
      const CaseChecks::ScreenSeen seen = PaneScreen::Seen(program);
      for (const Check* check : checks) {
        SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(check->line));
        EXPECT_TRUE(PaneScreen::Holds(*check, seen, program, ended));
      }
      if (compared) {
        EXPECT_TRUE(AsOnTheSimulatedPc(simulated, seen, ended));
      }
      if (!ended) continue;
      EXPECT_EQ(exit_status, int{simulated.exit_status}) << "as on the simulated PC";
      PaneScreen::ExpectAfterTheEnd(game_case, checkpoint, directory, exit_status, program);
      ExpectStandardError(error_file, directory, game_case, exit_status, program);
    }
  }
  TestSupport::RemoveDirectoryTree(directory);
  TestSupport::RemoveDirectoryTree(error_directory);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(ProgramCases, WindowsCaseTest, testing::ValuesIn(LoadCases()), CaseName);

}  // namespace

// ---- What only a Windows run shows ---------------------------------------------------------

namespace {

// A game directory with a 96-byte profile of zeros but Mission 5 (stored as 4), a value the
// form lets go of.
std::string MakeGame(const std::string& name = "") {
  const std::string scratch = TestSupport::MakeScratchDirectory();
  const std::string game = name.empty() ? scratch : scratch + "/" + name;
  if (!name.empty()) {
    EXPECT_EQ(TestSupport::MakeDirectoryAt(game), "");
  }
  EXPECT_EQ(TestSupport::MakeDirectoryAt(game + "/userdata"), "");
  const std::vector<uint8_t> zeros(96);
  Editor::SettingValues settings = RecordLayout::SettingsIn(zeros);
  settings.values[RecordLayout::kMission] = 5;
  const std::vector<uint8_t> bytes = RecordLayout::WithSettings(zeros, settings);
  EXPECT_EQ(TestSupport::WriteWholeFile(game + "/userdata/users.dat", bytes), "");
  return scratch;
}

bool FormIsUp(E2e::ProgramRun& program) {
  return program.WaitUntil(
      [&] { return program.Row(11).find("Higher Limit") != std::string::npos; }, 15000);
}

TEST(WindowsConsole, TheConsolesEarlierTextIsBackWithTheTwoLinesBelowIt) {
  const std::string game = MakeGame();
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.prefix +=
        " BMEDIT_BEFORE='C:\\GAMES\\BLAST>dir\\n 1 file\\nC:\\GAMES\\BLAST>bmedit\\n'";
    WineRun::Run run(game, options);
    ASSERT_TRUE(FormIsUp(run.program()));
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
    EXPECT_EQ(run.program().Row(0), "C:\\GAMES\\BLAST>dir");
    EXPECT_EQ(run.program().Row(1), " 1 file");
    EXPECT_EQ(run.program().Row(2), "C:\\GAMES\\BLAST>bmedit");
    EXPECT_EQ(run.program().Row(3), "Blastmoor v1.0 - SaveGame Editor");
    EXPECT_EQ(run.program().Row(4), "SaveGame successfully updated, enjoy!");
    EXPECT_EQ(run.program().Row(5), "") << "a console that a shell shares needs no prompt";
  }
  TestSupport::RemoveDirectoryTree(game);
}

TEST(WindowsConsole, TheStampComesBackToIts100Nanoseconds) {
  const std::string game = MakeGame();
  const std::string profile = game + "/userdata/users.dat";
  const TestSupport::FileTime stamp{784042930, 123456700};
  ASSERT_EQ(TestSupport::SetModificationTimeOf(profile, stamp), "");
  {
    WineRun::Run run(game);
    ASSERT_TRUE(FormIsUp(run.program()));
    run.WaitUntilReading();
    // A change, so that the file is written before its stamp is put back.
    run.TypeKeys({CaseTable::Key{"Backspace", 0x0E08, false}, CaseTable::Key{"7", 0x0837, false},
                  CaseTable::Key{"Esc", 0x011B, false}},
                 0, 3);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestSupport::ReadWholeFile(profile, bytes));
  EXPECT_EQ(RecordLayout::SettingsIn(bytes).values[RecordLayout::kMission], 7);  // written
  EXPECT_EQ(TestSupport::ModificationTimeOf(profile), stamp);
  TestSupport::RemoveDirectoryTree(game);
}

// No sharing keeps Windows programs out, not Linux ones beside Wine: what another program does
// to the file while the form is up is judged by the file's data and name, never its times
// alone. A touch saves with the date kept; a rewrite of the same size or a file renamed over
// it is refused, with the line that says why on the console below the result.
TEST(WindowsConsole, AnotherProgramsChangeOfTheDataIsRefusedAndSaysWhy) {
  struct ChangeCase {
    const char* name;
    const char* command;  // run in the game directory while the form is up
    bool saves;
  };
  const ChangeCase cases[] = {
      {"touched", "touch -m -d @1700000000 userdata/users.dat", true},
      {"rewritten in place with the same size",
       "printf '\\011' | dd of=userdata/users.dat bs=1 seek=29 conv=notrunc status=none && "
       "touch -d @784042930.1234567 userdata/users.dat",
       false},
      {"renamed over with the same bytes", "cp -p userdata/users.dat n && mv n userdata/users.dat",
       false},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string game = MakeGame();
    const std::string profile = game + "/userdata/users.dat";
    const TestSupport::FileTime stamp{784042930, 123456700};
    ASSERT_EQ(TestSupport::SetModificationTimeOf(profile, stamp), "");
    std::vector<uint8_t> left;
    {
      WineRun::Run run(game);
      ASSERT_TRUE(FormIsUp(run.program()));
      run.WaitUntilReading();
      ASSERT_EQ(system(("cd '" + game + "' && " + c.command).c_str()), 0);
      ASSERT_TRUE(TestSupport::ReadWholeFile(profile, left));
      run.TypeKeys({CaseTable::Key{"Backspace", 0x0E08, false}, CaseTable::Key{"7", 0x0837, false},
                    CaseTable::Key{"Esc", 0x011B, false}},
                   0, 3);
      ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
      EXPECT_EQ(run.program().ExitStatus(), 0);
      if (c.saves) {
        EXPECT_EQ(run.program().Row(1), "SaveGame successfully updated, enjoy!");
        EXPECT_EQ(run.program().Row(2), "");
      } else {
        EXPECT_EQ(run.program().Row(1), "\"userdata\\users.dat\" can't be written to disk...");
        // The line wraps where it must, maybe on a blank, which a row does not keep: compared
        // without blanks.
        const auto without_blanks = [](std::string text) {
          text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
          return text;
        };
        const std::string why =
            without_blanks(run.program().Row(2) + run.program().Row(3) + run.program().Row(4));
        EXPECT_EQ(why.rfind(without_blanks("bmedit: another program changed "), 0), 0u) << why;
        EXPECT_NE(
            why.find(without_blanks(" while bmedit.exe had it open, so nothing was written; start "
                                    "bmedit.exe again to edit what the file holds now")),
            std::string::npos)
            << why;
      }
    }
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(TestSupport::ReadWholeFile(profile, bytes));
    if (c.saves) {
      EXPECT_EQ(RecordLayout::SettingsIn(bytes).values[RecordLayout::kMission], 7);
      EXPECT_EQ(TestSupport::ModificationTimeOf(profile), stamp);
    } else {
      EXPECT_EQ(bytes, left);
    }
    TestSupport::RemoveDirectoryTree(game);
  }
}

// A backup that cannot be written (its part's name taken by a folder, as a full disk or a
// folder that cannot be written refuses it) means nothing is written, and the console says
// why; the older backup is left as it was.
TEST(WindowsConsole, ASaveWhoseBackupCannotBeMadeWritesNothingAndSaysWhy) {
  const std::string game = MakeGame();
  const std::string profile = game + "/userdata/users.dat";
  const TestSupport::FileTime stamp{784042930, 123456700};
  ASSERT_EQ(TestSupport::SetModificationTimeOf(profile, stamp), "");
  ASSERT_EQ(TestSupport::MakeDirectoryAt(game + "/userdata/USERS.DAT.BAK.part"), "");
  ASSERT_EQ(TestSupport::WriteWholeFile(game + "/userdata/USERS.DAT.BAK", {1, 2, 3}), "");
  std::vector<uint8_t> before;
  ASSERT_TRUE(TestSupport::ReadWholeFile(profile, before));
  {
    WineRun::Run run(game);
    ASSERT_TRUE(FormIsUp(run.program()));
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Backspace", 0x0E08, false}, CaseTable::Key{"7", 0x0837, false},
                  CaseTable::Key{"Esc", 0x011B, false}},
                 0, 3);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
    EXPECT_EQ(run.program().Row(1), "\"userdata\\users.dat\" can't be written to disk...");
    std::string why = run.program().Row(2) + run.program().Row(3) + run.program().Row(4);
    why.erase(std::remove(why.begin(), why.end(), ' '), why.end());
    EXPECT_EQ(why.rfind("bmedit:nothingwaswrittento", 0), 0u) << why;
    EXPECT_NE(why.find(":itsbackup,userdata\\USERS.DAT.BAK,couldnotbemade("), std::string::npos)
        << why;
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestSupport::ReadWholeFile(profile, bytes));
  EXPECT_EQ(bytes, before);
  EXPECT_EQ(TestSupport::ModificationTimeOf(profile), stamp);
  ASSERT_TRUE(TestSupport::ReadWholeFile(game + "/userdata/USERS.DAT.BAK", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  TestSupport::RemoveDirectoryTree(game);
}

TEST(WindowsConsole, ASecondInstanceCannotOpenTheFileTheFirstHolds) {
  const std::string game = MakeGame();
  {
    WineRun::Run first(game);
    ASSERT_TRUE(FormIsUp(first.program()));
    first.WaitUntilReading();
    {
      WineRun::Run second(game);
      ASSERT_TRUE(second.program().WaitForEnd(15000)) << PaneText(second.program());
      EXPECT_EQ(second.program().ExitStatus(), 0);
      EXPECT_EQ(second.program().Row(1),
                "\"userdata\\users.dat\" can't be opened for Read/Write...");
    }
    first.WaitUntilReading();
    first.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(first.program().WaitForEnd(15000)) << PaneText(first.program());
    EXPECT_EQ(first.program().Row(1), "SaveGame successfully updated, enjoy!");
  }
  TestSupport::RemoveDirectoryTree(game);
}

// Alone on its console, as a double-click starts it, the program holds the window open below
// its result until a key is pressed, and then ends with the status of the run: after a save,
// and after the break (whose own Ctrl-C event must not end the wait too).
TEST(WindowsConsole, AConsoleOfItsOwnWaitsForAKeyAndKeepsTheStatus) {
  struct Ending {
    const char* what;
    bool by_break;
    const char* last_line;
    int status;
  };
  const Ending kEndings[] = {
      {"saved", false, "SaveGame successfully updated, enjoy!", 0},
      {"broken off", true, "^C", 255},
  };
  for (const Ending& ending : kEndings) {
    SCOPED_TRACE(ending.what);
    const std::string game = MakeGame();
    {
      E2e::RunOptions options = WineRun::Run::Options();
      options.prefix += " BMEDIT_OWN_CONSOLE=1";
      WineRun::Run run(game, options);
      E2e::ProgramRun& program = run.program();
      ASSERT_TRUE(FormIsUp(program));
      run.WaitUntilReading();
      if (ending.by_break) {
        run.PressBreak();
      } else {
        run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
      }
      int prompt_row = -1;
      ASSERT_TRUE(program.WaitUntil(
          [&] {
            for (int row = 0; row < CaseChecks::kRows; ++row) {
              if (program.Row(row) == ClosePrompt::kPrompt) prompt_row = row;
            }
            return prompt_row > 0;
          },
          15000))
          << PaneText(program);
      EXPECT_EQ(program.Row(prompt_row - 1), ending.last_line);
      EXPECT_FALSE(program.WaitForEnd(500)) << "the program ended without a key";
      run.TypeKeys({CaseTable::Key{"x", 0x2D78, false}}, 0, 1);
      ASSERT_TRUE(program.WaitForEnd(15000)) << PaneText(program);
      EXPECT_EQ(program.ExitStatus(), ending.status);
    }
    TestSupport::RemoveDirectoryTree(game);
  }
}

// As a Windows player types it: a drive letter and backslashes (Wine's Z: is the root of the
// Linux file system), a folder named in any script.
TEST(WindowsConsole, TheGameDirectoryIsTheArgumentInAnyScript) {
  const std::string scratch = MakeGame("Spiele \xc3\x84");  // "Spiele Ä" in UTF-8
  {
    E2e::RunOptions options = WineRun::Run::Options();
    std::string windows_path = "Z:" + scratch + "/Spiele \xc3\x84";
    std::replace(windows_path.begin(), windows_path.end(), '/', '\\');
    options.arguments = {windows_path};
    WineRun::Run run(scratch, options);
    ASSERT_TRUE(FormIsUp(run.program()));
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
    EXPECT_EQ(run.program().Row(1), "SaveGame successfully updated, enjoy!");
  }
  TestSupport::RemoveDirectoryTree(scratch);
}

// USERS.DAT dropped on bmedit.exe (Explorer passes its full path, quoted) or its userdata
// folder names the game, in any letter case; another file is refused in one line.
TEST(WindowsConsole, TheSaveFileDroppedOnTheProgramNamesItsGame) {
  const std::string scratch = MakeGame("Blast Moor");
  std::string game = "Z:" + scratch + "/Blast Moor";
  std::replace(game.begin(), game.end(), '/', '\\');
  ASSERT_EQ(TestSupport::WriteWholeFile(scratch + "/Blast Moor/notes.txt", {'h', 'i'}), "");
  for (const std::string& dropped :
       {game + "\\userdata\\users.dat", game + "\\USERDATA\\USERS.DAT", game + "\\userdata"}) {
    SCOPED_TRACE(dropped);
    E2e::RunOptions options = WineRun::Run::Options();
    options.arguments = {dropped};
    WineRun::Run run(scratch, options);
    ASSERT_TRUE(FormIsUp(run.program())) << PaneText(run.program());
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
    EXPECT_EQ(run.program().Row(1), "SaveGame successfully updated, enjoy!");
  }
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.arguments = {game + "\\notes.txt"};
    options.columns = 240;  // the line on one row
    WineRun::Run run(scratch, options);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 2);
    EXPECT_EQ(run.program().Row(0), "bmedit: " + game +
                                        "\\notes.txt is a file: name the game's folder, the one "
                                        "that holds userdata; try 'bmedit --help'");
  }
  TestSupport::RemoveDirectoryTree(scratch);
}

// In a case-sensitive folder (Wine's, or a Windows folder made so) with users.dat and
// USERS.DAT, a line on standard error after the run says which one was edited.
TEST(WindowsConsole, TwoNamesInOtherLetterCaseSayWhichWasEdited) {
  const std::string game = MakeGame();
  std::vector<uint8_t> other;
  ASSERT_TRUE(TestSupport::ReadWholeFile(game + "/userdata/users.dat", other));
  ASSERT_EQ(TestSupport::WriteWholeFile(game + "/userdata/USERS.DAT", other), "");
  const std::string error_file = game + "/stderr.txt";
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.suffix = "2> '" + error_file + "'";
    WineRun::Run run(game, options);
    ASSERT_TRUE(FormIsUp(run.program())) << PaneText(run.program());
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
  }
  std::string file = "Z:" + game + "/userdata/users.dat";
  std::replace(file.begin(), file.end(), '/', '\\');
  std::vector<uint8_t> error;
  ASSERT_TRUE(TestSupport::ReadWholeFile(error_file, error));
  EXPECT_EQ(std::string(error.begin(), error.end()),
            "bmedit: edited " + file +
                "; its folder also holds USERS.DAT, the same name in other letter case, which was "
                "left alone\r\n");
  TestSupport::RemoveDirectoryTree(game);
}

// The command line's answers without a console: standard output and error into files.
struct Answer {
  int status;
  std::string out, err;
};

Answer RunWithoutConsole(const std::string& arguments) {
  const std::string scratch = TestSupport::MakeScratchDirectory();
  const std::string command = std::string(BMEDIT_WINE_RUN) + " '" + BMEDIT_WINE_DIRECTORY + "' '" +
                              BMEDIT_WINDOWS_EXE + "' " + arguments + " > '" + scratch +
                              "/out' 2> '" + scratch + "/err' < /dev/null";
  const int status = std::system(command.c_str());
  Answer answer{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
  std::vector<uint8_t> bytes;
  if (TestSupport::ReadWholeFile(scratch + "/out", bytes))
    answer.out.assign(bytes.begin(), bytes.end());
  if (TestSupport::ReadWholeFile(scratch + "/err", bytes))
    answer.err.assign(bytes.begin(), bytes.end());
  TestSupport::RemoveDirectoryTree(scratch);
  return answer;
}

// The help in a Windows player's words, on 80 columns, with Windows' line ends in a file:
// enough for one who has only bmedit.exe, the README named as further reading.
TEST(WindowsCommandLine, TheHelpIsInAWindowsPlayersWordsAndFitsEightyColumns) {
  for (const char* asked : {"--help", "/?", "-?"}) {
    SCOPED_TRACE(asked);
    const Answer help = RunWithoutConsole(std::string("'") + asked + "'");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: bmedit [GAME_DIR]\r\n", 0), 0u) << help.out;
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);) {
      ASSERT_FALSE(line.empty()) << "a line end without its CR";
      EXPECT_EQ(line.back(), '\r') << line;
      EXPECT_LE(line.size() - 1, 79u) << line;
    }
    std::string text = help.out;
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    EXPECT_EQ(RecordLayout::FirstUnlistedSetting(text), "") << "is not listed in\n" << text;
    // The words wherever the lines break.
    const std::string flat = RecordLayout::OnOneLine(text);
    const std::string counted =
        RecordLayout::SettingCountInWords() + " settings in userdata\\users.dat";
    for (const char* needed :
         {counted.c_str(), " Ctrl-Break stop at once", "copy bmedit.exe into the game's folder",
          " bmedit \"C:\\Games\\Blast Moor\" ", "a smaller console window shows",
          "users.dat, or its userdata folder, dropped on bmedit.exe names its game too.",
          " -h, -?, /?, --help ", "cannot start in this console"}) {
      EXPECT_NE(flat.find(needed), std::string::npos) << needed << "\nin\n" << text;
    }
    const std::string last_line =
        "\nFurther reading: bmedit's README, section \"The Windows program: bmedit.exe\"\n";
    ASSERT_GE(text.size(), last_line.size());
    EXPECT_EQ(text.substr(text.size() - last_line.size()), last_line) << text;
    for (const char* absent : {"man bmedit", "Ctrl-\\", "terminal", "userdata/"}) {
      EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\nin\n" << text;
    }
  }
}

// The rest of the command line answers as the terminal program's does, with Windows' line
// ends; a device is no game folder.
TEST(WindowsCommandLine, VersionAndRefusalsAreTheTerminalPrograms) {
  const Answer version = RunWithoutConsole("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "bmedit " BMEDIT_VERSION "\r\n");
  const Answer help = RunWithoutConsole("-h");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: bmedit [GAME_DIR]\r\n", 0), 0u) << help.out;
  const Answer unknown = RunWithoutConsole("--frobnicate");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.out, "");
  EXPECT_NE(unknown.err.find("try 'bmedit --help'"), std::string::npos) << unknown.err;
  const Answer missing = RunWithoutConsole("/no/such/game");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("bmedit: ", 0), 0u) << missing.err;
  for (const char* device : {"NUL", "con", "C:\\Com1.txt"}) {
    const Answer answer = RunWithoutConsole(std::string("'") + device + "'");
    EXPECT_EQ(answer.status, 2) << device;
    EXPECT_EQ(answer.err, std::string("bmedit: '") + device +
                              "' names a device, not a game directory; try 'bmedit --help'\r\n");
  }
  // Without a console there is nothing to run in.
  const Answer no_console = RunWithoutConsole("");
  EXPECT_EQ(no_console.status, 1);
  EXPECT_EQ(no_console.err, "bmedit: there is no console to run in\r\n");
}

// /restore puts the backup back in place of the save, with its date, and keeps the save as
// the backup: a second restore undoes the first; without a backup it is one line and 2.
TEST(WindowsCommandLine, TheBackupComesBackAndASecondRestoreUndoesIt) {
  const std::string scratch = MakeGame();
  const std::string save = scratch + "/userdata/users.dat";
  const std::string backup = scratch + "/userdata/USERS.DAT.BAK";
  const std::vector<uint8_t> saved = [&] {
    std::vector<uint8_t> bytes;
    TestSupport::ReadWholeFile(save, bytes);
    return bytes;
  }();
  const std::vector<uint8_t> kept(saved.size(), 0xAA);
  constexpr TestSupport::FileTime kKeptStamp{637488000, 1234500};
  ASSERT_EQ(TestSupport::WriteWholeFile(backup, kept), "");
  ASSERT_EQ(TestSupport::SetModificationTimeOf(backup, kKeptStamp), "");
  std::string folder = "Z:" + scratch;
  std::replace(folder.begin(), folder.end(), '/', '\\');
  const auto read = [](const std::string& path) {
    std::vector<uint8_t> bytes;
    TestSupport::ReadWholeFile(path, bytes);
    return bytes;
  };
  const Answer restored = RunWithoutConsole("/restore '" + folder + "'");
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(restored.out.rfind(
                "bmedit: put back " + folder + "\\userdata\\USERS.DAT.BAK in place of ", 0),
            0u)
      << restored.out;
  EXPECT_EQ(read(save), kept);
  EXPECT_EQ(TestSupport::ModificationTimeOf(save), kKeptStamp);
  EXPECT_EQ(read(backup), saved);
  const Answer undone = RunWithoutConsole("/RESTORE '" + folder + "'");
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(read(save), saved);
  EXPECT_EQ(read(backup), kept);
  EXPECT_EQ(TestSupport::ModificationTimeOf(backup), kKeptStamp);
  ASSERT_EQ(std::remove(backup.c_str()), 0);
  const Answer missing = RunWithoutConsole("--restore '" + folder + "'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "bmedit: no backup to put back: " + folder +
                             "\\userdata\\USERS.DAT.BAK does not exist; bmedit.exe keeps one "
                             "there when it first saves\r\n");
  EXPECT_EQ(read(save), saved);
  TestSupport::RemoveDirectoryTree(scratch);
}

// The game's folder as a player types it on a command line: with the backslash before the
// closing quote that Explorer's "Copy as path" and tab completion leave, it is edited; split
// at its blanks for want of quotes, the refusal shows it in quotes.
TEST(WindowsCommandLine, AFolderTypedAsPlayersTypeIt) {
  const std::string scratch = MakeGame("Blast Moor");
  std::string folder = "Z:" + scratch + "/Blast Moor";
  std::replace(folder.begin(), folder.end(), '/', '\\');
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.prefix += " BMEDIT_RAW_COMMAND_LINE=1";
    options.arguments = {"\"" + folder + "\\\""};
    WineRun::Run run(scratch, options);
    ASSERT_TRUE(FormIsUp(run.program())) << PaneText(run.program());
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 0);
    EXPECT_EQ(run.program().Row(1), "SaveGame successfully updated, enjoy!");
  }
  {
    E2e::RunOptions options = WineRun::Run::Options();
    options.prefix += " BMEDIT_RAW_COMMAND_LINE=1";
    options.arguments = {folder};
    options.columns = 240;  // the line on one row
    WineRun::Run run(scratch, options);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
    EXPECT_EQ(run.program().ExitStatus(), 2);
    EXPECT_EQ(run.program().Row(0),
              "bmedit: one game directory at most, not also 'Moor'; a name with blanks goes "
              "in quotes: \"" +
                  folder + "\"")
        << PaneText(run.program());
  }
  TestSupport::RemoveDirectoryTree(scratch);
}

// The console's title is the program's title line while the form is up, and the earlier one
// again after the end, as the launcher, which shares the console, reads it.
TEST(WindowsConsole, TheTitleIsTheProgramsWhileTheFormIsUp) {
  const std::string game = MakeGame();
  {
    WineRun::Run run(game);
    ASSERT_TRUE(FormIsUp(run.program()));
    run.WaitUntilReading();
    run.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
    ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(TestSupport::ReadWholeFile(game + "/titles", bytes));
  std::vector<std::string> titles;
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  for (std::string line; std::getline(lines, line);) titles.push_back(line);
  ASSERT_EQ(titles.size(), 3u) << std::string(bytes.begin(), bytes.end());
  EXPECT_EQ(titles[1], "Blastmoor v1.0 - SaveGame Editor");
  EXPECT_EQ(titles[2], titles[0]) << "the earlier title is back";
  TestSupport::RemoveDirectoryTree(game);
}

// The rows below the title down to the close prompt, once they read `expected` (or what they
// read when 15 s have gone by): Wine's console paints its rows in no fixed order, so the
// prompt can show before the lines above it. A console of the program's own ends with the
// prompt; one shared with a shell, with the first blank row after the end.
std::string RowsAfterTheTitle(E2e::ProgramRun& program, const std::string& expected, bool own) {
  std::string rows;
  program.WaitUntil(
      [&] {
        rows.clear();
        for (int row = 1; row < CaseChecks::kRows; ++row) {
          const std::string text = program.Row(row);
          if (!own && text.empty()) return rows == expected;
          rows += text + "\n";
          if (own && text == ClosePrompt::kPrompt) return rows == expected;
        }
        return false;
      },
      15000);
  return rows;
}

// `lines` as the console's 80 columns show them: a longer line goes on over the next rows
// (read without their trailing blanks).
std::string Wrapped(const std::string& lines) {
  std::string rows;
  std::istringstream stream(lines);
  for (std::string line; std::getline(stream, line);) {
    do {
      std::string row = line.substr(0, 80);
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows += row + "\n";
      line = line.size() > 80 ? line.substr(80) : "";
    } while (!line.empty());
  }
  return rows;
}

// A run that could not open the save file says why in one line below the program's own, in a
// console of its own above the prompt, and from a Command Prompt too: where it looked, when
// there was nothing; the read-only attribute; another program that holds the file.
TEST(WindowsConsole, EveryConsoleSaysWhyTheFileWasNotOpened) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "a console of its own" : "a console shared with a shell");
    E2e::RunOptions options = WineRun::Run::Options();
    if (own) options.prefix += " BMEDIT_OWN_CONSOLE=1";
    const std::string prompt = own ? std::string(ClosePrompt::kPrompt) + "\n" : "";
    const auto finish = [&](WineRun::Run& run) {
      if (own) run.TypeKeys({CaseTable::Key{"x", 0x2D78, false}}, 0, 1);
      ASSERT_TRUE(run.program().WaitForEnd(15000)) << PaneText(run.program());
      EXPECT_EQ(run.program().ExitStatus(), 0);
    };
    {
      SCOPED_TRACE("the wrong folder");
      const std::string empty = TestSupport::MakeScratchDirectory();
      {
        WineRun::Run run(empty, options);
        std::string folder = "Z:" + empty;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        const std::string expected =
            Wrapped(
                "\"userdata\\users.dat\" not found, aborting...\n"
                "bmedit: looked for userdata\\users.dat in " +
                folder +
                "; copy bmedit.exe into the game's folder, the one that holds userdata, and "
                "start it there, or start it with that folder: bmedit \"C:\\Games\\Blast "
                "Moor\"\n") +
            prompt;
        EXPECT_EQ(RowsAfterTheTitle(run.program(), expected, own), expected)
            << PaneText(run.program());
        finish(run);
      }
      TestSupport::RemoveDirectoryTree(empty);
    }
    const std::string kCannotOpen = "\"userdata\\users.dat\" can't be opened for Read/Write...\n";
    {
      SCOPED_TRACE("read-only");
      const std::string game = MakeGame();
      ASSERT_EQ(chmod((game + "/userdata/users.dat").c_str(), 0444), 0);
      std::string file = "Z:" + game + "/userdata/users.dat";
      std::replace(file.begin(), file.end(), '/', '\\');
      {
        WineRun::Run run(game, options);
        const std::string expected =
            Wrapped(kCannotOpen + "bmedit: " + file +
                    " is read-only: clear \"Read-only\" in its Properties, then start bmedit.exe "
                    "again\n") +
            prompt;
        EXPECT_EQ(RowsAfterTheTitle(run.program(), expected, own), expected)
            << PaneText(run.program());
        finish(run);
      }
      TestSupport::RemoveDirectoryTree(game);
    }
    {
      SCOPED_TRACE("in use");
      const std::string game = MakeGame();
      std::string file = "Z:" + game + "/userdata/users.dat";
      std::replace(file.begin(), file.end(), '/', '\\');
      {
        WineRun::Run first(game);
        ASSERT_TRUE(FormIsUp(first.program()));
        first.WaitUntilReading();
        {
          WineRun::Run second(game, options);
          const std::string expected =
              Wrapped(kCannotOpen + "bmedit: another program holds " + file +
                      " open, perhaps the game: close it, then start bmedit.exe again\n") +
              prompt;
          EXPECT_EQ(RowsAfterTheTitle(second.program(), expected, own), expected)
              << PaneText(second.program());
          finish(second);
        }
        first.WaitUntilReading();
        first.TypeKeys({CaseTable::Key{"Esc", 0x011B, false}}, 0, 1);
        ASSERT_TRUE(first.program().WaitForEnd(15000)) << PaneText(first.program());
      }
      TestSupport::RemoveDirectoryTree(game);
    }
  }
}

}  // namespace
