// The soak on the simulated PC: many random whole-program sessions, one after the other in
// this process (no fork between them), each with the invariants of RandomSession.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"
#include "tests/support/random_session.h"

namespace {

// 10,000 in four shards that ctest runs side by side; under the sanitizers, which make each
// session many times slower, a tenth of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSessionsPerShard = 250;
#else
constexpr int kSessionsPerShard = 2500;
#endif
constexpr int kShards = 4;

// Sessions in process leave nothing behind for the next: a break with the file open, a
// runtime error, a save and an abort in a row each end as they would alone.
TEST(RandomSessionsTest, RunsInOneProcessLeaveNothingBehindForTheNext) {
  TestSupport::GameDir game;
  struct Case {
    std::vector<uint8_t> data;  // size high, size low, seed, then keys
    uint8_t exit_status;
    bool saved;
  };
  const Case cases[] = {
      {{0, 96, 1, 30, 10}, 255, false},  // 9, then the break
      {{0, 20, 2, 0}, 100, false},       // too short: error 100
      {{0, 96, 3, 30, 0}, 0, true},      // 9, Esc
      {{0, 96, 4, 30, 6}, 0, false},     // 9, Ctrl-C
      {{0, 96, 5, 0}, 0, true},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      const RandomSession::Outcome outcome =
          RandomSession::Run(c.data.data(), c.data.size(), game.Path());
      EXPECT_EQ(outcome.failure, "");
      EXPECT_TRUE(outcome.ended);
      EXPECT_EQ(outcome.exit_status, c.exit_status);
      EXPECT_EQ(outcome.saved, c.saved);
    }
  }
}

class RandomSessionsShard : public testing::TestWithParam<int> {};

// Byte values of the key script (RandomSession): 0 Esc, 10 the break.
constexpr uint8_t kEscByte = 0;
constexpr uint8_t kBreakByte = 10;

TEST_P(RandomSessionsShard, RandomSessionsKeepEveryInvariant) {
  TestSupport::GameDir game;
  std::mt19937 random(20261221u + static_cast<unsigned>(GetParam()));
  int ended = 0, saved = 0, broken = 0, demo = 0;
  for (int session = 0; session < kSessionsPerShard; ++session) {
    std::vector<uint8_t> data(4 + random() % 40);
    for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
    if (session % 2 == 0) data[0] = 0;  // half of the files short enough to read quickly
    // The mix is made, whatever the number of sessions: of every ten, one starts from the
    // demo save and saves at once, one is broken off at the first key.
    if (session % 10 == 1) {
      data[2] = RandomSession::kDemoSaveSeed;
      data[3] = kEscByte;
    } else if (session % 10 == 6) {
      data[0] = 0;
      data[1] = 96;  // the settings are there: the form comes up and reads a key
      data[2] = static_cast<uint8_t>(1 + data[2] % 255);
      data[3] = kBreakByte;
    }
    const RandomSession::Outcome outcome =
        RandomSession::Run(data.data(), data.size(), game.Path());
    ASSERT_EQ(outcome.failure, "") << "session " << session;
    ended += outcome.ended;
    saved += outcome.saved;
    broken += outcome.exit_status == 255;
    demo += data[2] == RandomSession::kDemoSaveSeed;
  }
  const int made = (kSessionsPerShard + 8) / 10;  // sessions 1, 11, 21, ... and 6, 16, 26, ...
  EXPECT_GE(saved, made);
  EXPECT_GE(broken, kSessionsPerShard / 10);
  EXPECT_GE(demo, made);
  EXPECT_GE(ended, saved + broken);
}

INSTANTIATE_TEST_SUITE_P(Soak, RandomSessionsShard, testing::Range(0, kShards));

}  // namespace
