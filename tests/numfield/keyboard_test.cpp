// ReadKeyCode on the simulated PC: key codes, the scan code of a key without a character
// code, and the break key, which ends the program from inside the read.
#include "numfield/keyboard.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim_pc.h"

namespace {

constexpr int kMaxCodes = 16;

struct Codes {
  int count;
  uint8_t codes[kMaxCodes];
};

// The mapping is MAP_SHARED so that codes stored by the forked child show up in the test. It has
// to exist before the fork: SetUp makes the first call, since a mapping first made in the child
// would be invisible to the parent.
Codes* SharedCodes() {
  static Codes* codes = static_cast<Codes*>(
      mmap(nullptr, sizeof(Codes), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  return codes;
}

// Reads codes until the script runs out (which ends the child) or the break key ends it.
void ReadCodes() {
  Platform::ArmBreakKey();
  for (;;) {
    const uint8_t code = NumField::ReadKeyCode();
    Codes& codes = *SharedCodes();
    // Codes past the sixteenth are dropped, but reading goes on, so the loop still ends only
    // through the script or the break key.
    if (codes.count < kMaxCodes) codes.codes[codes.count++] = code;
  }
}

class KeyboardTest : public testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    *SharedCodes() = Codes{};
  }
  // Decimal codes, each followed by a blank, so an untouched record gives an empty string.
  static std::string CodesRead() {
    std::string text;
    for (int i = 0; i < SharedCodes()->count; ++i) {
      text += std::to_string(SharedCodes()->codes[i]) + " ";
    }
    return text;
  }
  static std::string Stdout() {
    return std::string(SimPc::Machine().stdout_text, SimPc::Machine().stdout_length);
  }
};

TEST_F(KeyboardTest, CharacterKeysGiveTheirCodeAndOtherKeysZeroThenTheScanCode) {
  SimPc::PushKeyWord(0x1C0D);  // Enter
  SimPc::PushKeyWord(0x4800);  // Up
  SimPc::PushKeyWord(0x0231);  // 1
  SimPc::PushKeyWord(0x2D00);  // Alt-X
  SimPc::PushKeyWord(0x2E03);  // Ctrl-C, an ordinary key
  const SimPc::RunEnd end = SimPc::RunInChild(&ReadCodes);
  EXPECT_FALSE(end.ended);
  EXPECT_TRUE(SimPc::Machine().keys_ran_out);
  // The low byte comes first: 0x1C0D gives 13. Where it is zero, the next read gives the high
  // byte, so 0x4800 takes two reads, 0 and then 0x48 = 72.
  EXPECT_EQ(CodesRead(), "13 0 72 49 0 45 3 ");
}

TEST_F(KeyboardTest, TheBreakKeyEmptiesTheQueueEchoesAndEndsWithStatus255) {
  SimPc::Machine().cursor = SimPc::Cursor{3, 10, 6, 7};
  SimPc::PushCharacter('5');
  SimPc::PushBreak();
  SimPc::PushCharacter('6');
  SimPc::PushExtended(72);
  SimPc::RunInChild(&ReadCodes);
  const SimPc::State& machine = SimPc::Machine();
  EXPECT_TRUE(machine.ended);
  EXPECT_EQ(int{machine.exit_status}, 255);
  // Only the "5" (code 53) ahead of the break is delivered; the "6" and the extended key behind it
  // are discarded unread.
  EXPECT_EQ(CodesRead(), "53 ");
  EXPECT_EQ(machine.key_next, machine.key_count) << "the queue is emptied";
  EXPECT_FALSE(machine.keys_ran_out);
  EXPECT_EQ(Stdout(), "^C\r\n");
  char row[81];
  SimPc::RowText(SimPc::VisibleMemory(), 3, row);
  EXPECT_EQ(std::string(row).substr(10, 2), "^C");
  // The echo starts at row 3, column 10; its carriage return and line feed then leave the cursor
  // at column 0 of row 4.
  EXPECT_EQ(int{machine.cursor.row}, 4);
  EXPECT_EQ(int{machine.cursor.column}, 0);
}

TEST_F(KeyboardTest, ABreakPressedBeforeTheReadEndsItWithoutTakingAKey) {
  SimPc::Machine().break_flag = true;  // pressed while nothing was reading
  SimPc::PushCharacter('5');
  SimPc::PushCharacter('6');
  SimPc::RunInChild(&ReadCodes);
  EXPECT_TRUE(SimPc::Machine().ended);
  EXPECT_EQ(int{SimPc::Machine().exit_status}, 255);
  EXPECT_EQ(CodesRead(), "");
  EXPECT_EQ(SimPc::Machine().key_next, SimPc::Machine().key_count);
  EXPECT_EQ(Stdout(), "^C\r\n");
}

// One extended key needs two reads. The second must return the held scan code 80 before the break
// is acted on, or the caller would be left with a lone 0.
TEST_F(KeyboardTest, AScanCodeAlreadyReadIsHandedOutBeforeTheBreakEndsTheProgram) {
  SimPc::PushExtended(80);
  SimPc::PushBreak();
  SimPc::RunInChild(&ReadCodes);
  EXPECT_TRUE(SimPc::Machine().ended);
  EXPECT_EQ(CodesRead(), "0 80 ");
}

}  // namespace
