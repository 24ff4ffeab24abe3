// The program from start-up to its end on the simulated PC, without a profile file: the
// modules start in order, the title shows and is appended to the transcript, and the
// transcript slides back with the result line.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor.h"
#include "platform/sim/sim_pc.h"
#include "tests/support/game_dir.h"

namespace {

std::string Row(const uint8_t* image, int row) {
  char text[81];
  SimPc::RowText(image, static_cast<uint8_t>(row), text);
  std::string line = text;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

std::string MouseLog() {
  const SimPc::State& machine = SimPc::Machine();
  return std::string(reinterpret_cast<const char*>(machine.mouse_log), machine.mouse_log_count);
}

class RunSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_.Enter();
    SimPc::PowerOn();
    for (size_t y = 0; y < 5; ++y) {
      const std::string text = "C:\\GAME>line " + std::to_string(y);
      for (size_t x = 0; x < text.size(); ++x) {
        SimPc::VisibleMemory()[2 * (80 * y + x)] = static_cast<uint8_t>(text[x]);
      }
    }
    SimPc::Machine().cursor = SimPc::Cursor{5, 8, 6, 7};
  }
  TestSupport::GameDir game_;  // no userdata directory
};

TEST_F(RunSequenceTest, AWholeRunShowsTheTitleAndEndsWithTheTranscript) {
  SimPc::InstallMouseDriver(2);
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 0);

  // The first frame is the title screen; the slide's 23 frames and the transcript follow.
  const SimPc::State& machine = SimPc::Machine();
  ASSERT_EQ(machine.frame_count, 1u + 23u + 1u);
  EXPECT_EQ(Row(SimPc::Frame(0), 0), std::string(24, ' ') + "Blastmoor v1.0 - SaveGame Editor");
  EXPECT_EQ(SimPc::Frame(0)[2 * 24 + 1], 12);
  for (int y = 1; y < 25; ++y) EXPECT_EQ(Row(SimPc::Frame(0), y), "") << y;

  const uint8_t* screen = SimPc::VisibleMemory();
  EXPECT_EQ(Row(screen, 4), "C:\\GAME>line 4");
  EXPECT_EQ(Row(screen, 5), "Blastmoor v1.0 - SaveGame Editor");
  EXPECT_EQ(Row(screen, 6), "\"userdata\\users.dat\" not found, aborting...");
  EXPECT_EQ(Row(screen, 7), "");
  EXPECT_EQ(machine.cursor.row, 6);
  EXPECT_EQ(machine.cursor.column, 8);
  EXPECT_EQ(machine.cursor.start_line, 6);
  EXPECT_EQ(machine.border, 0);
  // Reset and show at start-up, a hide at ConsoleStart, pairs around every present, and a
  // last hide: the pointer ends two below visible.
  const std::string log = MouseLog();
  EXPECT_EQ(log.substr(0, 3), "RSH");
  EXPECT_EQ(log.substr(log.size() - 1), "H");
  EXPECT_EQ(machine.mouse_counter, -2);
}

TEST_F(RunSequenceTest, AGraphicsModeIsReplacedByColourTextAndTextModesStay) {
  struct Case {
    uint8_t mode;
    bool replaced;
  };
  const Case cases[] = {{0x13, true}, {0x04, true}, {0x0D, true}, {0, false},
                        {1, false},   {2, false},   {3, false},   {7, false}};
  for (const Case& c : cases) {
    SimPc::PowerOn();
    SimPc::Machine().video_mode = c.mode;
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ASSERT_TRUE(end.ended) << int(c.mode);
    EXPECT_EQ(SimPc::Machine().set_mode_calls, c.replaced ? 1u : 0u) << int(c.mode);
    EXPECT_EQ(SimPc::Machine().video_mode, c.replaced ? 3 : c.mode);
  }
}

// The start-up work comes before the first allocation, and the four images are taken in the
// order numeric field, MainBuffer, transcript, slide: refusing the n-th shows how far the run
// got, and every refusal ends with the same runtime error line.
TEST_F(RunSequenceTest, EachRefusedAllocationEndsTheRunWithRuntimeError203) {
  struct Case {
    int32_t allowed;
    uint32_t frames;  // presented before the refusal
  };
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}}) {
    SimPc::PowerOn();
    SimPc::InstallMouseDriver(2);
    SimPc::Machine().video_mode = 0x13;
    SimPc::LimitAllocations(c.allowed);
    const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(SimPc::Machine().exit_status, 203) << c.allowed;
    EXPECT_STREQ(SimPc::Machine().stdout_text, "Runtime error 203 at 0003:0001.\r\n");
    EXPECT_EQ(MouseLog().substr(0, 2), "RS") << "the mouse is probed first";
    EXPECT_EQ(SimPc::Machine().set_mode_calls, 1u) << "the display is checked before";
    EXPECT_EQ(SimPc::Machine().frame_count, c.frames) << c.allowed;
  }
}

// The pointer shown at start-up is reset by the mode change, as a real driver does: hiding it
// later must not put back the attribute saved from the screen before the change.
TEST_F(RunSequenceTest, AModeChangeResetsThePointerSoNoStaleAttributeIsPutBack) {
  SimPc::InstallMouseDriver(2);
  SimPc::Machine().video_mode = 0x13;
  SimPc::VisibleMemory()[SimPc::kPointerOffset + 1] = 0x5A;  // the cell under the pointer
  const SimPc::RunEnd end = SimPc::RunInChild(&Editor::RunProgram);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().set_mode_calls, 1u);
  EXPECT_EQ(MouseLog().substr(0, 3), "RSH");
  for (uint32_t cell = 1; cell < 4000; cell += 2) {
    if (SimPc::VisibleMemory()[cell] == 0x5A) ADD_FAILURE() << "a stale attribute at " << cell;
  }
  EXPECT_EQ(SimPc::VisibleMemory()[SimPc::kPointerOffset + 1], 7);
  EXPECT_EQ(SimPc::Machine().mouse_counter, -3);
}

}  // namespace
