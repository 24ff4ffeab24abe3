// build/bmedit end to end against what a hostile user or terminal sends: sequences and
// strings longer than any buffer, a megabyte paste, invalid UTF-8, a storm of resizes,
// signals in the middle of a sequence. The program must neither type the bytes as keys nor
// lose its terminal, and the break must always end it at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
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

}  // namespace
