// The soak of the real build/bmedit: 200 random sessions in tmux, each with random keys,
// resizes and signals, and the invariants of every session: an exit status the program
// documents, the terminal as it was found, the file changed only where a save writes and
// only when the save was reported, its stamp kept after a normal end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/support/record_layout.h"
#include "tests/terminal/terminal_run.h"

namespace {

// Each shard is a test of its own with its own seed: 8 shards of 25 sessions make the 200.
constexpr int kShards = 8;
constexpr int kSessionsPerShard = 25;
constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";
constexpr TestSupport::FileTime kStamp{784042930, 123456789};

const std::vector<std::string> kKeys = {
    "0",    "1",   "5",     "9",     "BSpace", "DC", "IC", "Left",  "Right", "Home", "End",   "Up",
    "Down", "Tab", "Enter", "PPage", "NPage",  "a",  "-",  "Space", "F1",    "M-x",  "C-Left"};

// How a session ends.
enum Ending { kEsc, kCtrlC, kBreakKey, kBreakSignal, kDeathSignal, kEndingCount };

bool ShowsSaved(E2e::ProgramRun& run) {
  for (int row = 0; row < 25; ++row) {
    if (run.Row(row) == kSaved) return true;
  }
  return false;
}

class TerminalSoak : public testing::TestWithParam<int> {};

TEST_P(TerminalSoak, RandomSessionsKeepEveryInvariant) {
  // The seed depends on the shard alone, shard 3 getting 4245, so a failing shard can be run again
  // with the same seed.
  std::mt19937 random(4242u + static_cast<unsigned>(GetParam()));
  for (int session = 0; session < kSessionsPerShard; ++session) {
    SCOPED_TRACE("session " + std::to_string(session));
    TestSupport::GameDir game;
    std::vector<uint8_t> before(RecordLayout::kSmallestFile + random() % 200);
    for (uint8_t& byte : before) byte = static_cast<uint8_t>(random() % 20);
    game.WriteProfile(before);
    game.SetModificationTime(TestSupport::kProfileFile, kStamp);

    E2e::ProgramRun run(game.Path());
    // No key, resize or signal goes out before the program has drawn its screen.
    ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = ")) << run.Row(11);
    const int steps = static_cast<int>(random() % 12);
    for (int step = 0; step < steps; ++step) {
      // Half of the draws, 2 and 3, send two keys; 0 resizes to 40 to 139 columns and 10 to 39
      // rows.
      switch (random() % 4) {
        case 0:
          run.tmux().Resize(40 + static_cast<int>(random() % 100),
                            10 + static_cast<int>(random() % 30));
          break;
        case 1:
          // The signal alone, with the size unchanged.
          kill(run.Pid(), SIGWINCH);
          break;
        default:
          run.tmux().SendKeys({kKeys[random() % kKeys.size()], kKeys[random() % kKeys.size()]});
          break;
      }
    }
    // kEndingCount is the divisor, so it is never drawn; its case below only completes the switch.
    const Ending ending = static_cast<Ending>(random() % kEndingCount);
    int death = 0;
    switch (ending) {
      case kEsc:
        run.tmux().SendKeys({"Escape"});
        break;
      case kCtrlC:
        run.tmux().SendKeys({"C-c"});
        break;
      case kBreakKey:
        run.tmux().SendKeys({"C-\\"});
        break;
      case kBreakSignal:
        kill(run.Pid(), std::vector<int>{SIGTERM, SIGHUP, SIGINT, SIGQUIT}[random() % 4]);
        break;
      case kDeathSignal:
        // Unlike the break signals above, which must give status 255, these must show as death by
        // the signal itself: SIGPIPE, 13, as 141.
        death = std::vector<int>{SIGPIPE, SIGUSR1, SIGALRM, SIGSEGV}[random() % 4];
        kill(run.Pid(), death);
        break;
      case kEndingCount:
        break;
    }
    // A field whose number is out of its limits refuses Esc (it beeps): the break ends then.
    bool refused = false;
    // Only Esc may leave the program running. The break sent then ends it, and `refused` moves the
    // expected status from 0 to 255.
    if (!run.WaitForEnd(3000)) {
      ASSERT_EQ(ending, kEsc) << "the program did not end";
      refused = true;
      run.tmux().SendKeys({"C-\\"});
      ASSERT_TRUE(run.WaitForEnd(8000)) << "the break did not end the program";
    }
    const int status = run.ExitStatus();
    EXPECT_EQ(run.SttyAfter(), run.SttyBefore()) << "the terminal's settings";
    EXPECT_FALSE(run.tmux().State().alternate_screen);
    EXPECT_TRUE(run.tmux().State().cursor_visible);

    const bool saved = status == 0 && ShowsSaved(run);
    // Only an Esc that was not refused has to save; the other endings pass here either way.
    EXPECT_TRUE(saved || ending != kEsc || refused) << "Esc did not save";
    if (death != 0) {
      EXPECT_EQ(status, 128 + death);
    } else if ((ending == kEsc && !refused) || ending == kCtrlC) {
      EXPECT_EQ(status, 0);
    } else {
      EXPECT_EQ(status, 255);
    }
    const std::vector<uint8_t> after = game.ReadProfile();
    // Stops the test on a changed length, since the loop below indexes both vectors by the same
    // offset.
    ASSERT_EQ(after.size(), before.size());
    for (size_t offset = 0; offset < after.size(); ++offset) {
      if (after[offset] == before[offset]) continue;
      // A changed byte needs both a reported save and an offset that a save writes; one without
      // the other fails.
      EXPECT_TRUE(saved && RecordLayout::SaveWrites(offset)) << "byte " << offset << " changed";
    }
    if (status == 0) {
      EXPECT_EQ(game.ModificationTime(TestSupport::kProfileFile), kStamp);
    }
  }
}

// Range leaves out its end, so the parameters are 0 to 7.
INSTANTIATE_TEST_SUITE_P(Soak, TerminalSoak, testing::Range(0, kShards));

}  // namespace
