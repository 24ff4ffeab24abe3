// build/bmedit end to end: in a private tmux server, in a scratch game directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/terminal/pseudo_terminal.h"
#include "tests/terminal/terminal_run.h"

namespace {

using E2e::ProgramRun;
using E2e::RunOptions;
using Editor::kSettings;
using RecordLayout::kLastSetting;
using RecordLayout::kMission;
using TestSupport::FileTime;
using TestSupport::GameDir;

constexpr const char* kTitle = "Blastmoor v1.0 - SaveGame Editor";
constexpr const char* kCentredTitle = "                        Blastmoor v1.0 - SaveGame Editor";
constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";
constexpr const char* kAborted = "Changes were aborted...";
constexpr FileTime kStamp{784042930, 123456789};

// Settings of the form that these tests name, by their row of the settings table.
constexpr size_t kNukes = 1;
constexpr size_t kShieldLevel = 2;
constexpr size_t kMegaLaserParts = 7;

// A setting of the usual profile file as the form shows it.
std::string Usual(size_t setting) {
  return std::to_string(RecordLayout::UsualSettings().values[setting]);
}
size_t OffsetOf(size_t setting) { return static_cast<size_t>(kSettings[setting].offset); }

// A game directory holding the usual profile file with a known stamp.
class Game {
 public:
  explicit Game(const std::vector<uint8_t>& bytes = RecordLayout::UsualProfile()) : bytes_(bytes) {
    directory_.WriteProfile(bytes);
    directory_.SetModificationTime(TestSupport::kProfileFile, kStamp);
  }
  const std::string& Path() const { return directory_.Path(); }
  const std::vector<uint8_t>& initial() const { return bytes_; }
  std::vector<uint8_t> Bytes() const { return directory_.ReadProfile(); }
  FileTime Stamp() const { return directory_.ModificationTime(TestSupport::kProfileFile); }

 private:
  GameDir directory_;
  std::vector<uint8_t> bytes_;
};

// The form is up: the first field shows the Mission and its limits are drawn.
void WaitForForm(ProgramRun& run) {
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : " + Usual(kMission) + "\u2592")) << run.Row(4);
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 19")) << run.Row(11);
}

void ExpectTerminalRestored(ProgramRun& run) {
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
  const E2e::PaneState state = run.tmux().State();
  EXPECT_FALSE(state.alternate_screen);
  EXPECT_TRUE(state.cursor_visible);
}

void ExpectUntouched(const Game& game) {
  EXPECT_EQ(game.Bytes(), game.initial());
  EXPECT_EQ(game.Stamp(), kStamp);
}

TEST(TerminalEndToEnd, APlayerEditsAndSavesAndTheConsoleShowsTheTitleAndResult) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  EXPECT_EQ(run.Row(0), kCentredTitle);
  EXPECT_EQ(run.Row(9), "Shield Level (Game Max  4) : " + Usual(kShieldLevel));
  E2e::PaneState state = run.tmux().State();
  EXPECT_TRUE(state.alternate_screen);
  EXPECT_TRUE(state.cursor_visible);
  EXPECT_EQ(state.cursor_x, 13);
  EXPECT_EQ(state.cursor_y, 4);

  run.tmux().SendKeys({"BSpace", "7", "Down", "Down"});
  ASSERT_TRUE(run.WaitForText(10, 46, "Lower Limit  = 0")) << run.Row(10);
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 7\u2592"));
  run.tmux().SendKeys({"Home", "9"});  // insert mode: a 9 before the Shield Level
  const std::string shield_level = "9" + Usual(kShieldLevel);
  ASSERT_TRUE(run.WaitForText(9, 29, shield_level + "\u2592"));
  state = run.tmux().State();
  EXPECT_EQ(state.cursor_x, 30);
  EXPECT_EQ(state.cursor_y, 9);

  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(0), kTitle);
  EXPECT_EQ(run.Row(1), kSaved);
  EXPECT_EQ(run.Row(2), "");
  state = run.tmux().State();
  EXPECT_EQ(state.cursor_x, 0);  // the prompt follows on the next line
  EXPECT_EQ(state.cursor_y, 2);

  Editor::SettingValues saved = RecordLayout::UsualSettings();
  saved.values[kMission] = 7;
  saved.values[kShieldLevel] = std::stoi(shield_level);
  EXPECT_EQ(game.Bytes(), RecordLayout::Saved(game.initial(), saved));
  EXPECT_EQ(game.Stamp(), kStamp);
}

// What the terminal is sent for a key is one frame of the fewest bytes: a digit typed at the
// end of a field, in the colours of the one before it, is the digit alone, the cursor moved
// on by writing it.
TEST(TerminalEndToEnd, ADigitTypedAtTheEndOfAFieldIsOneByte) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  run.tmux().SendKeys({"Down", "Down", "BSpace"});
  run.tmux().SendBytes("1");
  ASSERT_TRUE(run.WaitForText(9, 0, "Shield Level (Game Max  4) : 1\u2592\u2592")) << run.Row(9);
  ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().State().cursor_x == 30; }));
  usleep(100 * 1000);  // the frame is complete by now
  const size_t before = run.Output().size();
  run.tmux().SendBytes("2");
  ASSERT_TRUE(run.WaitForText(9, 0, "Shield Level (Game Max  4) : 12\u2592")) << run.Row(9);
  usleep(200 * 1000);  // anything more would have come by now
  EXPECT_EQ(run.Output().substr(before), "2");
  EXPECT_EQ(run.tmux().State().cursor_x, 31);
  run.tmux().SendKeys({"C-c"});
  ASSERT_TRUE(run.WaitForEnd());
}

// Another program rewrites (with the same size too), shrinks, grows, replaces or removes the
// profile file while the form is up: the save writes nothing, says so, and leaves the stamp
// that program gave the file; Ctrl-C leaves that stamp as well, and a touch's (what changes
// no data saves: tests/file_systems/).
TEST(TerminalEndToEnd, AFileChangedUnderTheEditorIsNotWritten) {
  constexpr FileTime kLater{1700000000, 5};
  const std::vector<uint8_t> shrunk(40, 0xAA);
  const std::vector<uint8_t> grown(200, 0xBB);
  // Two settings changed in place, the file's size kept.
  Editor::SettingValues others = RecordLayout::UsualSettings();
  others.values[kMission] += 1;
  others.values[kLastSetting] += 1;
  const std::vector<uint8_t> usual = RecordLayout::UsualProfile();
  const std::vector<uint8_t> same_size = RecordLayout::WithSettings(usual, others);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* left;  // what the other program leaves under the name
    bool replace;                      // renamed over instead of rewritten in place
    bool touch;                        // only the stamp set, nothing written
    const char* last_key;
    const char* line;
  };
  const char* const not_written = "\"userdata\\users.dat\" can't be written to disk...";
  const Case cases[] = {
      {"rewritten with the same size", &same_size, false, false, "Escape", not_written},
      {"rewritten with the same size, then Ctrl-C", &same_size, false, false, "C-c", kAborted},
      {"touched, then Ctrl-C", &usual, false, true, "C-c", kAborted},
      {"shrunk in place", &shrunk, false, false, "Escape", not_written},
      {"grown in place", &grown, false, false, "Escape", not_written},
      {"renamed over", &grown, true, false, "Escape", not_written},
      {"removed", nullptr, false, false, "Escape", not_written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game;
    ProgramRun run(game.Path());
    WaitForForm(run);
    const std::string path = game.Path() + "/" + TestSupport::kProfileFile;
    if (c.left == nullptr) {
      ASSERT_EQ(unlink(path.c_str()), 0);
    } else if (c.touch) {
      const timespec times[2] = {{0, UTIME_OMIT}, {kLater.seconds, kLater.nanoseconds}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    } else {
      const std::string written = c.replace ? path + ".new" : path;
      // In place: the same inode, rewritten through a descriptor of its own.
      const int descriptor = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ASSERT_GE(descriptor, 0);
      ASSERT_EQ(write(descriptor, c.left->data(), c.left->size()),
                static_cast<ssize_t>(c.left->size()));
      const timespec times[2] = {{0, UTIME_OMIT}, {kLater.seconds, kLater.nanoseconds}};
      ASSERT_EQ(futimens(descriptor, times), 0);
      close(descriptor);
      if (c.replace) {
        ASSERT_EQ(rename(written.c_str(), path.c_str()), 0);
      }
    }
    run.tmux().SendKeys({"Down", "BSpace", "7", c.last_key});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    ExpectTerminalRestored(run);
    EXPECT_EQ(run.Row(1), c.line);
    if (c.left != nullptr) {
      EXPECT_EQ(game.Bytes(), *c.left);
      EXPECT_EQ(game.Stamp(), kLater);
    }
  }
}

TEST(TerminalEndToEnd, CtrlCAbortsAndLeavesTheFileAsItWas) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  run.tmux().SendKeys({"BSpace", "9", "C-c"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(0), kTitle);
  EXPECT_EQ(run.Row(1), kAborted);
  ExpectUntouched(game);
}

// A user who may write the save but does not own it (a group-writable game directory) cannot
// set its date and time: a save says so in one line after the closing lines, and an abort,
// which wrote nothing, leaves the file as it was without a word.
TEST(TerminalEndToEnd, AStampTheUserMayNotSetIsReportedAfterTheClosingLines) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another user";
  struct Case {
    const char* key;
    const char* result;
    const char* after;  // the line after the closing lines
  };
  const Case cases[] = {
      {"Escape", kSaved,
       "bmedit: userdata/users.dat was saved, but its date and time could not be kept: "
       "Operation not permitted"},
      {"C-c", kAborted, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Game game;
    // The folder open to the other user, for the backup beside the file, which it may write
    // but not stamp.
    ASSERT_EQ(chmod(game.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((game.Path() + "/userdata").c_str(), 0777), 0);
    ASSERT_EQ(chmod((game.Path() + "/" + TestSupport::kProfileFile).c_str(), 0666), 0);
    // A copy that the other user can reach: the build's may lie below a directory of root's
    // alone.
    std::vector<uint8_t> program;
    ASSERT_TRUE(TestSupport::ReadWholeFile(E2e::ProgramPath(), program));
    const std::string copy = game.Path() + "/bmedit";
    ASSERT_EQ(TestSupport::WriteWholeFile(copy, program), "");
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    RunOptions options;
    options.program = copy;
    options.prefix = "LC_ALL=C.UTF-8 setpriv --reuid=65534 --regid=65534 --clear-groups";
    options.before = "chmod 0777 \"$(dirname \"$0\")\"";  // the pid file, written as that user
    ProgramRun run(game.Path(), options);
    WaitForForm(run);
    run.tmux().SendKeys({"BSpace", "7", c.key});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    ExpectTerminalRestored(run);
    EXPECT_EQ(run.Row(0), kTitle);
    EXPECT_EQ(run.Row(1), c.result);
    EXPECT_EQ(run.Row(2) + run.Row(3), c.after);  // wrapped at the pane's 80 columns
    if (c.result == kSaved) {
      EXPECT_EQ(game.Bytes()[OffsetOf(kMission)], 6);
    } else {
      ExpectUntouched(game);
    }
  }
}

TEST(TerminalEndToEnd, TheBreakKeyEndsAtOnceWithCaretCAndStatus255) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  run.tmux().SendKeys({"9", "C-\\"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 255);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(0), "^C");
  EXPECT_EQ(game.Bytes(), game.initial());
}

// SIGTERM, SIGHUP, SIGINT and SIGQUIT take the break path, also while the program waits.
TEST(TerminalEndToEnd, TheTerminationSignalsTakeTheBreakPath) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal_number));
    Game game;
    ProgramRun run(game.Path());
    WaitForForm(run);
    run.tmux().SendKeys({"BSpace", "8"});
    ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 8\u2592"));
    ASSERT_EQ(kill(run.Pid(), signal_number), 0);
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 255);
    ExpectTerminalRestored(run);
    EXPECT_EQ(run.Row(0), "^C");
    EXPECT_EQ(game.Bytes(), game.initial());
  }
}

// A crash, a write to a closed pipe and a user's signal alike.
TEST(TerminalEndToEnd, ASignalThatEndsTheProcessRestoresTheTerminalAndDiesOfTheSignal) {
  for (int signal_number : {SIGSEGV, SIGPIPE, SIGUSR1}) {
    SCOPED_TRACE(strsignal(signal_number));
    Game game;
    ProgramRun run(game.Path());
    WaitForForm(run);
    ASSERT_EQ(kill(run.Pid(), signal_number), 0);
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 128 + signal_number);
    ExpectTerminalRestored(run);
    EXPECT_EQ(game.Bytes(), game.initial());
  }
}

// Every stop, not only the first: the handler is back after each continue.
TEST(TerminalEndToEnd, AStopFromOutsideRestoresTheTerminalAndAContinueRedrawsEverything) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  const std::string tty = run.tmux().PaneTty();
  for (int stop = 1; stop <= 2; ++stop) {
    SCOPED_TRACE("stop " + std::to_string(stop));
    ASSERT_EQ(kill(run.Pid(), SIGTSTP), 0);
    ASSERT_TRUE(run.WaitForStop());
    EXPECT_TRUE(E2e::ProcessStopped(run.Pid()));
    EXPECT_FALSE(run.tmux().State().alternate_screen);
    EXPECT_EQ(E2e::SttyOf(tty), run.SttyBefore());
    EXPECT_TRUE(run.tmux().State().cursor_visible);

    run.Continue();
    ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().State().alternate_screen; }));
    WaitForForm(run);
    EXPECT_EQ(run.Row(0), kCentredTitle);
  }
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(1), kSaved);
}

// The stop discards the terminal's unread input, but a lone ESC read before it (still waiting
// for what may follow it) was typed: it is the Esc key, and saves once the program goes on.
TEST(TerminalEndToEnd, AnEscReadBeforeAStopIsKept) {
  Game game;
  RunOptions options;
  options.prefix = "ESCDELAY=1000 LC_ALL=C.UTF-8";
  ProgramRun run(game.Path(), options);
  WaitForForm(run);
  const std::string tty = run.tmux().PaneTty();
  run.tmux().SendBytes("\b8\x1b");  // Backspace, 8, and an ESC whose rest is still to come
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 8\u2592"));
  ASSERT_TRUE(run.WaitUntil([&] { return E2e::UnreadInput(tty) == 0; })) << "ESC not read";
  ASSERT_EQ(kill(run.Pid(), SIGTSTP), 0);
  ASSERT_TRUE(run.WaitForStop());
  run.Continue();
  ASSERT_TRUE(run.WaitForEnd()) << "the Esc from before the stop was lost";
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(game.Bytes()[OffsetOf(kMission)], 7);  // Mission 8
}

// Keys typed before the program is up, and while it is stopped, wait for it: raw mode is
// entered without discarding what the terminal holds. Home, 1 and Esc make Mission 15.
TEST(TerminalEndToEnd, KeysTypedBeforeTheStartAndDuringAStopAreKept) {
  const std::string keys = "\x1b[H1\x1b";
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "typed during a stop" : "typed before the start");
    Game game;
    RunOptions options;
    if (!stopped) options.before = "sleep 1";
    ProgramRun run(game.Path(), options);
    if (stopped) {
      WaitForForm(run);
      ASSERT_EQ(kill(run.Pid(), SIGTSTP), 0);
      ASSERT_TRUE(run.WaitForStop());
    }
    run.tmux().SendBytes(keys);
    if (stopped) {
      ASSERT_TRUE(run.WaitUntil([&] {  // the terminal's own echo: the keys are in its buffer
        for (const std::string& row : run.tmux().Rows()) {
          if (row.find("^[[H1^[") != std::string::npos) return true;
        }
        return false;
      }));
      run.Continue();
    } else {
      ASSERT_TRUE(run.WaitUntil([&] { return run.Pid() > 0; }));
    }
    EXPECT_TRUE(run.WaitForEnd()) << "the keys were lost: " << run.Row(4);
    EXPECT_EQ(game.Bytes()[OffsetOf(kMission)], 14);  // Mission 15
  }
}

TEST(TerminalEndToEnd, AResizeRepaintsAtOnceAndASmallTerminalKeepsWorking) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  // Smaller: what fits is shown, and the field still edits.
  run.tmux().Resize(60, 20);
  ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().State().width == 60; }));
  run.tmux().SendKeys({"Down"});
  ASSERT_TRUE(run.WaitForText(5, 0, "Nukes     : " + Usual(kNukes) + "\u2592"));
  // Larger again: the cells the small terminal lost come back without a key.
  run.tmux().Resize(100, 30);
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 21")) << run.Row(11);
  ASSERT_TRUE(run.WaitForText(14, 0, "Mega Laser Parts           : " + Usual(kMegaLaserParts)));
  const std::vector<std::string> rows = run.tmux().Rows();
  for (size_t row = 0; row < rows.size(); ++row) {
    EXPECT_LE(rows[row].size(), 80u + 2 * 3) << "row " << row << " goes beyond column 79";
    if (row >= 25) {
      EXPECT_EQ(rows[row], "") << "row " << row;
    }
  }
  const E2e::PaneState state = run.tmux().State();
  EXPECT_EQ(state.cursor_x, 13);
  EXPECT_EQ(state.cursor_y, 5);
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
}

TEST(TerminalEndToEnd, TheFormWorksInAnEightyByTwentyFourTerminal) {
  Game game;
  RunOptions options;
  options.rows = 24;
  ProgramRun run(game.Path(), options);
  WaitForForm(run);
  run.tmux().SendKeys({"Up"});  // to the last field, whose upper limit is then typed
  const std::string upper = std::to_string(kSettings[kLastSetting].upper);
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = " + upper));
  run.tmux().SendKeys({"BSpace", upper, "Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(1), kSaved);
  EXPECT_EQ(game.Bytes()[OffsetOf(kLastSetting)],
            kSettings[kLastSetting].upper - kSettings[kLastSetting].bias);
}

TEST(TerminalEndToEnd, CursorKeysArriveInTheirOtherFormsAndAltKeysDoNothing) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  run.tmux().SendBytes("\x1bOB");  // SS3 Down
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 21"));
  run.tmux().SendBytes("\x1b[6;2~");  // Shift-PgDn: the same field again
  run.tmux().SendBytes("\x1bx");      // Alt-X: nothing, and certainly not Esc
  run.tmux().SendBytes("\x1b[1;5A");  // Ctrl-Up: nothing
  run.tmux().SendBytes("\x1b[B");     // CSI Down
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 255"));
  EXPECT_EQ(run.tmux().Bells(), 0);
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
}

// The cursor shows the mode as the PC shows it from the first frame: the underline for
// insert mode, the block after Ins, the underline again after the second; the end puts back
// the terminal's default (tmux does not answer what its style is), once.
TEST(TerminalEndToEnd, TheCursorShowsTheModeFromTheFirstFrame) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  ASSERT_TRUE(run.WaitUntil([&] { return run.Output().find("\x1b[3 q") != std::string::npos; }))
      << "insert mode did not show as the underline";
  EXPECT_EQ(run.Output().find("\x1b[1 q"), std::string::npos) << "a block before Ins";
  run.tmux().SendKeys({"IC"});  // Ins
  ASSERT_TRUE(run.WaitUntil([&] { return run.Output().find("\x1b[1 q") != std::string::npos; }));
  const size_t block = run.Output().find("\x1b[1 q");
  run.tmux().SendKeys({"IC"});
  ASSERT_TRUE(
      run.WaitUntil([&] { return run.Output().find("\x1b[3 q", block) != std::string::npos; }));
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  const std::string output = run.Output();
  EXPECT_EQ(output.find("\x1b[0 q"), output.rfind("\x1b[0 q")) << "reset more than once";
  EXPECT_GT(output.find("\x1b[0 q"), output.rfind("\x1b[3 q")) << "reset before the end";
  EXPECT_EQ(run.ExitStatus(), 0);
}

TEST(TerminalEndToEnd, EscdelayGivesTheEscKeysTimeout) {
  Game game;
  RunOptions options;
  options.prefix = "ESCDELAY=1500 LC_ALL=C.UTF-8";
  ProgramRun run(game.Path(), options);
  WaitForForm(run);
  run.tmux().SendKeys({"Escape"});
  EXPECT_FALSE(run.WaitForEnd(700)) << "Esc was taken before its time";
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.Row(1), kSaved);
}

TEST(TerminalEndToEnd, ABeepRingsTheBellAndKeysTypedMeanwhileFollowInOrder) {
  Game game;
  ProgramRun run(game.Path());
  WaitForForm(run);
  run.tmux().SendKeys({"Down", "Down"});
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 255"));
  run.tmux().SendBytes("x5");  // x beeps; 5 comes during the beep
  ASSERT_TRUE(run.WaitForText(9, 29, "15\u2592")) << run.Row(9);
  ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().Bells() == 1; }))
      << run.tmux().Bells() << " bells";
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(game.Bytes()[OffsetOf(kShieldLevel)], 15);
}

TEST(TerminalEndToEnd, AFatalErrorRestoresTheTerminalThenPrintsTheRuntimeErrorLine) {
  Game game(std::vector<uint8_t>(40, 0));  // ends before the settings
  ProgramRun run(game.Path());
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 100);
  ExpectTerminalRestored(run);
  EXPECT_EQ(run.Row(0).rfind("Runtime error 100 at ", 0), 0u) << run.Row(0);
  // Below it, on standard error, why: the file is too short to be a save.
  EXPECT_EQ(run.Row(1).rfind("bmedit: ", 0), 0u) << run.Row(1);
  EXPECT_NE(run.Row(1).find(" holds 40 bytes: too few"), std::string::npos) << run.Row(1);
}

TEST(TerminalEndToEnd, WithoutAUtf8LocaleAsciiStandsInForTheGlyphs) {
  Game game;
  RunOptions options;
  options.prefix = "LC_ALL=C";
  ProgramRun run(game.Path(), options);
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : " + Usual(kMission) + "#")) << run.Row(4);
  EXPECT_TRUE(run.WaitForText(4, 46, "^      Move to previous Setting"));
  EXPECT_TRUE(run.WaitForText(5, 46, "v      Move to next Setting"));
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.Row(1), kSaved);
}

// ---- Refusals: one line on standard error, status 1, no file touched --------------------

TEST(TerminalEndToEnd, ItRefusesToStartWithoutATerminalOrATerminalType) {
  struct Case {
    const char* what;
    const char* prefix;
    const char* suffix;
  };
  const Case cases[] = {
      {"standard output not a terminal", "LC_ALL=C.UTF-8", "> stdout.txt 2> stderr.txt"},
      {"TERM unset", "env -u TERM LC_ALL=C.UTF-8", "2> stderr.txt"},
      {"TERM empty", "TERM= LC_ALL=C.UTF-8", "2> stderr.txt"},
      {"TERM dumb", "TERM=dumb LC_ALL=C.UTF-8", "2> stderr.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game;
    RunOptions options;
    options.prefix = c.prefix;
    options.suffix = c.suffix;
    ProgramRun run(game.Path(), options);
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 1);
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
    std::ifstream error(game.Path() + "/stderr.txt");
    std::string line, more;
    ASSERT_TRUE(std::getline(error, line));
    EXPECT_EQ(line.rfind("bmedit: ", 0), 0u) << line;
    EXPECT_FALSE(std::getline(error, more)) << "a second line: " << more;
    ExpectUntouched(game);
  }
}

TEST(TerminalEndToEnd, ItRefusesStandardInputThatIsNotATerminal) {
  Game game;
  int error_pipe[2];
  ASSERT_EQ(pipe(error_pipe), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(game.Path().c_str()) != 0) _exit(120);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(error_pipe[1], STDERR_FILENO);
    execl(E2e::ProgramPath(), "bmedit", static_cast<char*>(nullptr));
    _exit(121);
  }
  close(error_pipe[1]);
  std::string error;
  char block[256];
  for (ssize_t got; (got = read(error_pipe[0], block, sizeof block)) > 0;) {
    error.append(block, static_cast<size_t>(got));
  }
  close(error_pipe[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(error, "bmedit: standard input is not a terminal\n");
  ExpectUntouched(game);
}

// The terminal goes away under the program: its input ends and reading fails.
TEST(TerminalEndToEnd, TheEndOfTheTerminalTakesTheBreakPath) {
  Game game;
  E2e::PtyOptions options;
  options.term = "xterm";
  E2e::PtyRun run(game.Path(), options);
  ASSERT_TRUE(run.ReadUntil("Higher Limit")) << "the form never came";
  run.Hangup();
  EXPECT_EQ(run.WaitForExit(8000, false), 255);
  EXPECT_EQ(game.Bytes(), game.initial());
}

// A terminal whose answers come late (over a slow link): the start-up waits for them no
// longer than its bound, the form comes without them, and when they do come, split across
// reads, they are no keys: the keys typed after them edit the field and save, nothing
// beeps, and the end, not knowing whether the alternate screen works, clears the program's
// screen before leaving it.
TEST(TerminalEndToEnd, ATerminalThatAnswersLateHoldsNothingUpAndItsAnswersAreNoKeys) {
  Game game;
  E2e::PtyRun run(game.Path());
  ASSERT_TRUE(run.ReadUntil("\x1b[c")) << "no questions";
  const auto asked = std::chrono::steady_clock::now();
  const size_t questions_end = run.Shown().size();
  ASSERT_TRUE(run.ReadUntil("Higher Limit")) << "the form never came";
  const auto waited = std::chrono::steady_clock::now() - asked;
  // Generous: only a wait much longer than the bound of 100 ms fails.
  EXPECT_LT(waited, std::chrono::milliseconds(100 + 900));
  run.Type("\x1b[1;1R\x1b[2;");
  run.ReadFor(100);  // longer than the Esc delay
  run.Type("2R\x1b[?1;2c");
  run.ReadFor(100);
  const size_t typed_from = run.Shown().size();
  run.Type("\x7f");
  run.Type("7");
  ASSERT_TRUE(run.ReadUntil("7", typed_from)) << "the digit did not show";
  run.Type("\x1b");
  EXPECT_EQ(run.WaitForExit(8000), 0);
  EXPECT_EQ(game.Bytes()[OffsetOf(kMission)], 6) << "Mission 7 was not saved";
  EXPECT_EQ(run.Shown().find('\a', questions_end), std::string::npos) << "a key beeped";
  EXPECT_NE(run.Shown().find("\x1b[H\x1b[2J\x1b[?25h\x1b[0 q\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l"),
            std::string::npos);
}

// A terminal with the kitty keyboard protocol: the program pushes its "disambiguate escape
// codes" once it is on its own screen, takes Esc as CSI 27 u (which means nothing without
// the protocol), Ctrl-7 as the control byte it is without it (no digit), and pops the flags
// first of all when it leaves, putting back the cursor style the terminal said it had.
TEST(TerminalEndToEnd, WithTheKittyProtocolEscArrivesAsItsOwnSequence) {
  Game game;
  E2e::PtyOptions options;
  options.term = "xterm-kitty";
  E2e::PtyRun run(game.Path(), options);
  ASSERT_TRUE(run.ReadUntil("\x1b[c")) << "no questions";
  run.Type("\x1b[1;1R\x1b[1;1R\x1b[?0u\x1bP1$r6 q\x1b\\\x1b[>1;4000;29c\x1b[?62;22c");
  ASSERT_TRUE(run.ReadUntil("Higher Limit")) << "the form never came";
  EXPECT_NE(run.Shown().find("\x1b[?1049h\x1b[?7l\x1b[?1h\x1b=\x1b[>1u"), std::string::npos)
      << "no push";
  run.Type("\x7f");
  const size_t typed_from = run.Shown().size();
  run.Type("\x1b[55u");  // 7, as a terminal that reports every key sends it
  ASSERT_TRUE(run.ReadUntil("7", typed_from)) << "the digit did not show";
  run.Type("\x1b[55;5u");  // Ctrl-7
  run.ReadFor(100);
  run.Type("\x1b[27u");
  EXPECT_EQ(run.WaitForExit(8000), 0);
  EXPECT_EQ(game.Bytes()[OffsetOf(kMission)], 6) << "Mission 7 was not saved";
  EXPECT_NE(run.Shown().find("\x1b[<u\x1b[0m\x1b[?25h\x1b[6 q\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l"),
            std::string::npos);
}

// The PC's own colours in 24 bits where the terminal says it has them (COLORTERM, or its
// answer to the start-up question), so that the field reads the same in every theme; the
// sixteen ANSI colours elsewhere.
TEST(TerminalEndToEnd, TheColoursAreThePcsOwnWhereTheTerminalHas24Bits) {
  constexpr const char* kBrightWhite = "38;2;255;255;255";
  constexpr const char* kBlue = "48;2;0;0;170";
  struct Case {
    const char* what;
    const char* colorterm;
    const char* rgb_answer;
    bool direct;
  };
  const Case cases[] = {
      {"COLORTERM", "truecolor", "", true},
      {"the answer", nullptr, "\x1bP1+r524742\x1b\\", true},
      {"refused", nullptr, "\x1bP0+r524742\x1b\\", false},
      {"nothing said", nullptr, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game game;
    E2e::PtyOptions options;
    options.colorterm = c.colorterm;
    E2e::PtyRun run(game.Path(), options);
    ASSERT_TRUE(run.ReadUntil("\x1b[c")) << "no questions";
    run.Type(std::string("\x1b[1;1R\x1b[1;1R") + c.rgb_answer + "\x1b[?62;22c");
    ASSERT_TRUE(run.ReadUntil("Higher Limit")) << "the form never came";
    EXPECT_EQ(run.Shown().find(kBrightWhite) != std::string::npos, c.direct);
    EXPECT_EQ(run.Shown().find(kBlue) != std::string::npos, c.direct);
    run.Type("\x1b");
    EXPECT_EQ(run.WaitForExit(8000), 0);
  }
}

}  // namespace
