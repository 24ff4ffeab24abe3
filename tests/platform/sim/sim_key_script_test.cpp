// The simulated PC's key script: typed into the PC as the program reads, and its position
// after a run is what the program read.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/sim/sim_pc.h"

namespace {

// Reads two key words, looking for more after each as the numeric field does, and ends.
void ReadTwoAndEnd() {
  Platform::ArmBreakKey();
  for (int i = 0; i < 2; ++i) {
    Platform::ReadKeyWord();
    Platform::BreakKeyPending();
    Platform::KeyAvailable();
  }
  Platform::EndProgram(0);
}

void ReadUntilTheScriptRunsOut() {
  for (;;) {
    const uint16_t word = Platform::ReadKeyWord();
    Platform::WriteStandardOutput(reinterpret_cast<const uint8_t*>(word == 0 ? "0" : "k"), 1);
  }
}

TEST(SimKeyScriptTest, AKeyLookedAtButNotReadCountsAsUnread) {
  SimPc::PowerOn();
  constexpr uint16_t kWords[] = {0x0231, 0x0332, 0x0433, 0x0534};
  for (const uint16_t word : kWords) SimPc::PushKeyWord(word);
  SimPc::RunInChild(&ReadTwoAndEnd);
  EXPECT_TRUE(SimPc::Machine().ended);
  EXPECT_EQ(SimPc::Machine().key_next, 2u);
}

TEST(SimKeyScriptTest, ABreakBeforeArmingIsAnEmptyKeyWordInItsPlace) {
  SimPc::PowerOn();
  SimPc::PushCharacter('a');
  SimPc::PushBreak();
  SimPc::PushCharacter('b');
  const SimPc::RunEnd end = SimPc::RunInChild(&ReadUntilTheScriptRunsOut);
  EXPECT_FALSE(end.ended);
  EXPECT_TRUE(SimPc::Machine().keys_ran_out);
  EXPECT_STREQ(SimPc::Machine().stdout_text, "k0k");
  EXPECT_FALSE(SimPc::Machine().break_flag);
}

}  // namespace
