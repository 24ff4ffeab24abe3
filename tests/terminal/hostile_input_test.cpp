// build/bmedit end to end against what a hostile user or terminal sends: sequences and
// strings longer than any buffer, a megabyte paste, invalid UTF-8, a storm of resizes,
// signals in the middle of a sequence; and, on a pseudo-terminal of the test's own, a
// terminal whose answers come late or split, a continue without a stop, a typed Alt key
// that starts a string, a terminal that stops reading, thousands of inherited descriptors.
// The program must neither type the bytes as keys nor lose its terminal, and the break must
// always end it at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/shared/terminal_protocol/erase_colours.h"
#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/terminal/pseudo_terminal.h"
#include "tests/terminal/terminal_run.h"

namespace {

using E2e::ProgramRun;

constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";

// A profile file with Mission 4, every other byte its offset's low byte.
std::vector<uint8_t> SampleProfile() {
  const std::vector<uint8_t> counting = TestSupport::CountingBytes(96);
  Editor::SettingValues settings = RecordLayout::SettingsIn(counting);
  settings.values[RecordLayout::kMission] = 4;
  return RecordLayout::WithSettings(counting, settings);
}

// What a save without a change leaves: the forced bytes set, the settings as they were.
std::vector<uint8_t> SavedUnchanged() {
  return RecordLayout::Saved(SampleProfile(), RecordLayout::SettingsIn(SampleProfile()));
}

class HostileInputTest : public testing::Test {
 protected:
  void SetUp() override { game_.WriteProfile(SampleProfile()); }

  void WaitForForm(ProgramRun& run) {
    ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 4\u2592")) << run.Row(4);
    ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = 19")) << run.Row(11);
  }

  // Types `bytes` exactly as they are, whatever they are, through a tmux paste buffer.
  void Paste(ProgramRun& run, const std::string& bytes) {
    const std::string file = run.OutputDirectory() + "/paste";
    std::ofstream(file, std::ios::binary) << bytes;
    run.tmux().Tmux({"load-buffer", "-b", "hostile", file});
    run.tmux().Tmux({"paste-buffer", "-d", "-r", "-b", "hostile", "-t", "0"});
  }

  void ExpectRestored(ProgramRun& run) {
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore());
    EXPECT_FALSE(run.tmux().State().alternate_screen);
  }

  // Esc saves; nothing typed before it may have changed a setting.
  void SaveAndExpectNothingTyped(ProgramRun& run) {
    run.tmux().SendKeys({"Escape"});
    ASSERT_TRUE(run.WaitForEnd());
    EXPECT_EQ(run.ExitStatus(), 0);
    ExpectRestored(run);
    EXPECT_EQ(run.Row(1), kSaved);
    EXPECT_EQ(game_.ReadProfile(), SavedUnchanged());
  }

  TestSupport::GameDir game_;
};

TEST_F(HostileInputTest, SequencesAndStringsLongerThanAnyBufferTypeNothing) {
  const std::string digits(600, '7');
  const std::string text(4000, 't');
  for (const std::string& bytes :
       {"\x1b[" + digits + "A", "\x1b[" + digits + ";" + digits + "$ q", "\x1bO" + digits + "P",
        "\x1b]0;" + text + "\x07", "\x1bP" + text + "\r\n" + text + "\x1b\\",
        "\x1b]2;" + text + "\x1b\\"}) {
    SCOPED_TRACE(bytes.substr(0, 4));
    game_.WriteProfile(SampleProfile());
    ProgramRun run(game_.Path());
    WaitForForm(run);
    Paste(run, bytes);
    ASSERT_TRUE(run.WaitUntil([&] { return E2e::UnreadInput(run.tmux().PaneTty()) == 0; }));
    EXPECT_EQ(run.tmux().Bells(), 0) << "bytes of it were typed";
    SaveAndExpectNothingTyped(run);
  }
}

// However many keys wait, the break is read and ends the program at once: behind 150 and
// 300 typed-ahead letters (each a 100 ms beep), and behind a megabyte of pasted bytes.
TEST_F(HostileInputTest, TheBreakEndsAtOnceBehindAnyNumberOfTypedAheadKeys) {
  std::mt19937 random(7);
  std::string megabyte;
  while (megabyte.size() < (1u << 20)) {
    const char byte = static_cast<char>(random());
    if (byte != '\x1c' && byte != '\x1b' && byte != '\x03') megabyte += byte;  // no way out
  }
  for (const std::string& ahead : {std::string(150, 'a'), std::string(300, 'b'), megabyte}) {
    SCOPED_TRACE(ahead.size());
    game_.WriteProfile(SampleProfile());
    ProgramRun run(game_.Path());
    WaitForForm(run);
    const auto start = std::chrono::steady_clock::now();
    Paste(run, ahead + "\x1c");
    ASSERT_TRUE(run.WaitForEnd(8000));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(4)) << "the break waited behind the keys";
    EXPECT_EQ(run.ExitStatus(), 255);
    ExpectRestored(run);
    EXPECT_EQ(game_.ReadProfile(), SampleProfile());
  }
}

TEST_F(HostileInputTest, InvalidUtf8IsCharactersThatBeepAndTheFormGoesOn) {
  ProgramRun run(game_.Path());
  WaitForForm(run);
  Paste(run, std::string("\xff\xfe\xc0\xaf\xed\xa0\x80\xf5\x80\x80\x80\xe2\x82", 13));
  ASSERT_TRUE(run.WaitUntil([&] { return run.tmux().Bells() > 0; }));
  run.tmux().SendKeys({"BSpace", "9"});
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 9\u2592")) << run.Row(4);
  run.tmux().SendKeys({"C-c"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectRestored(run);
  EXPECT_EQ(game_.ReadProfile(), SampleProfile());
}

TEST_F(HostileInputTest, AStormOfResizesLeavesTheFormWhole) {
  ProgramRun run(game_.Path());
  WaitForForm(run);
  for (int i = 0; i < 60; ++i) run.tmux().Resize(20 + (i * 37) % 120, 5 + (i * 13) % 40);
  run.tmux().Resize(80, 25);
  WaitForForm(run);
  EXPECT_EQ(run.Row(0), "                        Blastmoor v1.0 - SaveGame Editor");
  SaveAndExpectNothingTyped(run);
}

// A resize signal between the halves of a sequence: the halves still make the one key
// (Ctrl-Left, which the field ignores), and none of its bytes is typed: only the 9 after it.
TEST_F(HostileInputTest, SignalsInTheMiddleOfASequenceLeaveItWhole) {
  E2e::RunOptions options;
  options.prefix = "ESCDELAY=1000 LC_ALL=C.UTF-8";
  ProgramRun run(game_.Path(), options);
  WaitForForm(run);
  run.tmux().SendBytes("\x1b[1;");
  ASSERT_TRUE(run.WaitUntil([&] { return E2e::UnreadInput(run.tmux().PaneTty()) == 0; }));
  ASSERT_EQ(kill(run.Pid(), SIGWINCH), 0);
  run.tmux().SendBytes("5D");
  run.tmux().SendKeys({"9"});
  ASSERT_TRUE(run.WaitForText(4, 0, "Mission   : 49 ")) << run.Row(4);
  EXPECT_EQ(run.tmux().Bells(), 0);
  run.tmux().SendKeys({"C-c"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  ExpectRestored(run);
}

// ---- On a pseudo-terminal of the test's own ------------------------------------------------

using E2e::PtyRun;

// The answers of an xterm whose alternate screen works, its cursor style a steady bar.
constexpr const char* kXtermAnswers =
    "\x1b[1;1R\x1b[1;1R\x1bP1$r6 q\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;22c";
// Of kitty: its keyboard protocol too.
constexpr const char* kKittyAnswers =
    "\x1b[1;1R\x1b[1;1R\x1b[?0u\x1bP1$r2 q\x1b\\\x1b[>1;4000;29c\x1b[?62;22c";
constexpr const char* kQuestionsEnd = "\x1b[c";
constexpr const char* kFormShown = "Higher Limit";

class HostileTerminalTest : public HostileInputTest {
 protected:
  // Starts the program and answers its questions at once.
  void StartAnswered(PtyRun& run, const std::string& answers) {
    ASSERT_TRUE(run.Started());
    ASSERT_TRUE(run.ReadUntil(kQuestionsEnd)) << "no questions";
    run.Type(answers);
    ASSERT_TRUE(run.ReadUntil(kFormShown)) << "the form never came";
  }

  // Backspace, 7 and Esc, each on its own: Mission 7 is saved, and the end says so.
  void SaveMissionSeven(PtyRun& run) {
    for (const char* key : {"\x7f", "7", "\x1b"}) {
      run.Type(key);
      run.ReadFor(120);
    }
    ExpectSavedMissionSeven(run);
  }

  void ExpectSavedMissionSeven(PtyRun& run) {
    EXPECT_EQ(run.WaitForExit(8000), 0);
    EXPECT_NE(run.Shown().find(kSaved), std::string::npos);
    EXPECT_EQ(RecordLayout::SettingsIn(game_.ReadProfile()).values[RecordLayout::kMission], 7)
        << "Mission 7 was not saved";
  }
};

// A continue with no stop before it (SIGCONT alone, three times) redraws, but never enters
// the alternate screen again nor pushes the kitty flags again: one push, one pop, one entry,
// one exit, and the cursor style the terminal said it had put back.
TEST_F(HostileTerminalTest, AContinueEntersNothingTwice) {
  E2e::PtyOptions options;
  options.term = "xterm-kitty";
  PtyRun run(game_.Path(), options);
  StartAnswered(run, kKittyAnswers);
  const size_t questions_end = run.Shown().find(kQuestionsEnd) + 3;
  for (int i = 0; i < 3; ++i) {
    const size_t repaints = E2e::CountOf(run.Shown(), "\x1b[2J");
    ASSERT_EQ(kill(run.Pid(), SIGCONT), 0);
    ASSERT_TRUE(run.ReadUntil("\x1b[2J", run.Shown().size())) << "no repaint";
    EXPECT_GT(E2e::CountOf(run.Shown(), "\x1b[2J"), repaints);
  }
  run.Type("\x1b[27u");  // Esc, as the protocol sends it
  ASSERT_EQ(run.WaitForExit(8000), 0);
  const std::string& shown = run.Shown();
  EXPECT_EQ(E2e::CountOf(shown, "\x1b[>1u", questions_end), 1u);
  EXPECT_EQ(E2e::CountOf(shown, "\x1b[<u", questions_end), 1u);
  EXPECT_EQ(E2e::CountOf(shown, "\x1b[?1049h", questions_end), 1u);
  EXPECT_EQ(E2e::CountOf(shown, "\x1b[?1049l", questions_end), 1u);
  EXPECT_NE(shown.find("\x1b[<u\x1b[0m\x1b[?25h\x1b[2 q"), std::string::npos) << "style lost";
}

// Esc typed just after the questions, the answers 120 ms later (after the exchange gave up
// waiting, before the Esc's delay ran out): the answers are no keys and the Esc still saves.
TEST_F(HostileTerminalTest, ALateAnswerLeavesATypedEsc) {
  PtyRun run(game_.Path());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil(kQuestionsEnd));
  run.Type("\x1b");
  run.ReadFor(120);
  run.Type(kXtermAnswers);
  EXPECT_EQ(run.WaitForExit(8000), 0) << "the Esc was lost";
  EXPECT_NE(run.Shown().find(kSaved), std::string::npos);
}

// An answer whose halves come 700 ms apart, as over a lossy link: its tail is never typed.
TEST_F(HostileTerminalTest, ASplitAnswersTailIsNoKeys) {
  PtyRun run(game_.Path());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil(kQuestionsEnd));
  run.Type("\x1b[10");
  ASSERT_TRUE(run.ReadUntil(kFormShown));
  run.ReadFor(700);
  run.Type(";1R\x1b[10;1R\x1b[?64;1;2;6;22c");
  run.ReadFor(200);
  EXPECT_EQ(run.Shown().find('\a'), std::string::npos) << "a key beeped";
  SaveMissionSeven(run);
}

// Every answer 150 ms late (after the start-up wait), the primary attributes' ESC alone and
// their rest 60 ms after it, as over a slow link: that ESC is no Esc (which would save and
// quit), and the cursor style answered late is the one put back at the end.
TEST_F(HostileTerminalTest, AnswersThatComeLateAndSplitAfterAnEscAreNoKeys) {
  const std::string answers = kXtermAnswers;
  const size_t last_esc = answers.rfind('\x1b');
  PtyRun run(game_.Path());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.ReadUntil(kQuestionsEnd));
  run.ReadFor(150);
  run.Type(answers.substr(0, last_esc + 1));
  run.ReadFor(60);
  run.Type(answers.substr(last_esc + 1));
  ASSERT_TRUE(run.ReadUntil(kFormShown));
  run.ReadFor(600);
  EXPECT_EQ(run.Shown().find(kSaved), std::string::npos) << "the answer's ESC saved";
  SaveMissionSeven(run);
  EXPECT_NE(run.Shown().find("\x1b[?25h\x1b[6 q"), std::string::npos) << "the style not put back";
  EXPECT_EQ(run.Shown().find("\x1b[0 q"), std::string::npos) << "the style reset instead";
}

// A terminal in 8-bit mode answers with C1 controls (here in UTF-8: C2 9B, C2 90, C2 9C):
// nothing of them is typed into the form, and the style they tell is put back.
TEST_F(HostileTerminalTest, AnswersInEightBitFormAreNoKeys) {
  PtyRun run(game_.Path());
  StartAnswered(run,
                "\xc2\x9b"
                "1;1R\xc2\x9b"
                "1;1R\xc2\x90"
                "1$r6 q\xc2\x9c\xc2\x90"
                "1+r524742\xc2\x9c\xc2\x9b>41;379;0c\xc2\x9b?64;1;2;6;22c");
  run.ReadFor(200);
  EXPECT_EQ(run.Shown().find('\a'), std::string::npos) << "a key beeped";
  SaveMissionSeven(run);
  EXPECT_NE(run.Shown().find("\x1b[?25h\x1b[6 q"), std::string::npos) << "the style not put back";
}

// A cursor-style answer broken off before its ST (as a multiplexer may leave it): the keys
// typed after it are keys once the string's time is up, however closely they follow each
// other, and the first of them within it is lost rather than the rest.
TEST_F(HostileTerminalTest, AStringThatNeverEndsSwallowsNoKeysAfterItsTime) {
  PtyRun run(game_.Path());
  StartAnswered(run, "\x1b[1;1R\x1b[1;1R\x1bP1$r2 q\x1b[>41;379;0c\x1b[?64;1;2;6;22c");
  for (const char* key : {"1", "\x7f", "7", "\x1b"}) {
    run.ReadFor(300);
    run.Type(key);
  }
  ExpectSavedMissionSeven(run);
}

// An Esc typed just before a stop (within its delay, so still waiting for what may follow):
// the stop discards the unread input, but the Esc read already is kept and saves.
TEST_F(HostileTerminalTest, AnEscTypedJustBeforeAStopIsKept) {
  PtyRun run(game_.Path());
  StartAnswered(run, kXtermAnswers);
  for (const char* key : {"\x7f", "7"}) {
    run.Type(key);
    run.ReadFor(120);
  }
  run.Type("\x1b");
  run.ReadFor(10);
  ASSERT_EQ(kill(run.Pid(), SIGTSTP), 0);
  run.ReadFor(100);
  kill(run.Pid(), SIGCONT);  // where the stop took effect
  ExpectSavedMissionSeven(run);
}

// Inside GNU screen (its secondary attributes say so), which erases in its default colours:
// no erase goes out while another background is set, from the first frame to the last, and
// on a larger terminal the margin beyond the screen is drawn blank by blank in the border's
// colour (below the screen, whole rows of 100 blanks); a terminal that erases in colour
// needs neither.
TEST_F(HostileTerminalTest, InsideGnuScreenNothingIsErasedInColour) {
  for (const bool screen : {true, false}) {
    SCOPED_TRACE(screen ? "GNU screen" : "xterm");
    game_.WriteProfile(SampleProfile());
    PtyRun run(game_.Path());
    StartAnswered(run, screen ? "\x1b[1;1R\x1b[1;1R\x1b[>83;40900;0c\x1b[?1;2c" : kXtermAnswers);
    const size_t questions_end = run.Shown().find(kQuestionsEnd) + 3;
    const size_t resized = run.Shown().size();
    run.Resize(100, 30);
    run.ReadFor(300);
    EXPECT_EQ(E2e::CountOf(run.Shown(), std::string(100, ' '), resized) >= 5, screen);
    SaveMissionSeven(run);
    if (screen) {
      EXPECT_EQ(EraseColours::ErasedInColour(run.Shown().substr(questions_end)), "");
    }
  }
}

// Alt-Shift-P and Alt-] begin a control string as typed; the keys typed after them at human
// speed are keys all the same.
TEST_F(HostileTerminalTest, AnAltKeyThatStartsAStringLeavesTheKeysAfterIt) {
  for (const char* alt : {"\x1bP", "\x1b]"}) {
    SCOPED_TRACE(alt + 1);
    game_.WriteProfile(SampleProfile());
    PtyRun run(game_.Path());
    StartAnswered(run, kXtermAnswers);
    run.Type(alt);
    for (const char* key : {"\x7f", "7", "\x1b"}) {
      run.ReadFor(300);
      run.Type(key);
    }
    ExpectSavedMissionSeven(run);
  }
}

// A terminal that stops reading, 400 resizes queued behind it: the break key still ends the
// program at once, though nothing it writes can go out.
TEST_F(HostileTerminalTest, AStalledTerminalStillSeesTheBreak) {
  PtyRun run(game_.Path());
  StartAnswered(run, kXtermAnswers);
  for (int i = 0; i < 400; ++i) {
    run.Resize(i % 2 == 0 ? 100 : 80, 25 + i % 7);
    usleep(2000);  // each is a repaint: the terminal's buffer fills, the program waits for room
  }
  const auto start = std::chrono::steady_clock::now();
  run.Type("\x1c");
  EXPECT_EQ(run.WaitForExit(5000, false), 255);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(game_.ReadProfile(), SampleProfile());
}

// Started with thousands of descriptors inherited: every descriptor the program opens is
// numbered beyond them (beyond FD_SETSIZE), and it works as ever.
TEST_F(HostileTerminalTest, ThousandsOfInheritedDescriptorsChangeNothing) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  constexpr int kInherited = 4000;
  if (limit.rlim_max < kInherited + 64) GTEST_SKIP() << "the descriptor limit is too low";
  if (limit.rlim_cur < kInherited + 64) {
    limit.rlim_cur = kInherited + 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  for (const int up_to : {1099, kInherited}) {
    SCOPED_TRACE(up_to);
    game_.WriteProfile(SampleProfile());
    E2e::PtyOptions options;
    options.inherit_up_to = up_to;
    PtyRun run(game_.Path(), options);
    StartAnswered(run, kXtermAnswers);
    SaveMissionSeven(run);
  }
}

}  // namespace
