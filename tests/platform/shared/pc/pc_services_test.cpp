// The display and keyboard services on the PC model, on a platform of this suite's own: it
// counts what it was asked to show and types its keys when the services wait.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/pc/pc_model.h"
#include "platform/shared/pc/pc_present.h"

namespace {

// One key source event: a key word, or the break.
constexpr uint32_t kBreak = 0x10000;

struct FakePlatform {
  int images_written = 0;
  int mode_sets = 0;
  int shows = 0;                  // screens shown before a wait
  int looks = 0;                  // input taken without waiting
  int waits = 0;                  // input waited for
  std::vector<uint32_t> arrived;  // already typed: in the queue at the next look
  std::vector<uint32_t> typed_during_wait;
  size_t next_during_wait = 0;
  bool input_closed = false;
};
FakePlatform g_platform;
PcModel::State g_pc;

void Deliver(uint32_t event) {
  if (event == kBreak) {
    PcModel::PressBreak();
  } else {
    PcModel::PushKeyWord(static_cast<uint16_t>(event));
  }
}

}  // namespace

namespace PcPresent {

void ScreenChanged(Change change) {
  ++(change == kImageWritten ? g_platform.images_written : g_platform.mode_sets);
}

void ShowScreen() { ++g_platform.shows; }

// What came while nothing read arrives at the first look; a wait types the next key.
void TakeInput(Wait wait) {
  for (const uint32_t event : g_platform.arrived) Deliver(event);
  g_platform.arrived.clear();
  if (wait == kLook) {
    ++g_platform.looks;
    return;
  }
  ++g_platform.waits;
  if (g_platform.shows != g_platform.waits) ADD_FAILURE() << "a wait without the screen shown";
  if (g_platform.next_during_wait == g_platform.typed_during_wait.size()) {
    ADD_FAILURE() << "the services waited with nothing left to type";
    PcModel::PressBreak();  // so that the read ends
    return;
  }
  Deliver(g_platform.typed_during_wait[g_platform.next_during_wait++]);
}

bool InputClosed() { return g_platform.input_closed; }

}  // namespace PcPresent

namespace {

class PcServicesTest : public testing::Test {
 protected:
  void SetUp() override {
    g_platform = FakePlatform{};
    std::memset(&g_pc, 0, sizeof g_pc);
    PcModel::Attach(g_pc);
    PcModel::PowerOn();
  }
};

TEST_F(PcServicesTest, WritingTheVisibleSegmentShowsItAndTheOtherIsOnlyStored) {
  uint8_t image[Platform::kScreenBytes];
  for (size_t i = 0; i < sizeof image; ++i) image[i] = static_cast<uint8_t>(i * 7);
  Platform::WriteDisplayMemory(Platform::kMonochromeSegment, image);
  EXPECT_EQ(g_platform.images_written, 0);
  EXPECT_EQ(std::memcmp(g_pc.monochrome_memory, image, sizeof image), 0);
  Platform::WriteDisplayMemory(Platform::kColourSegment, image);
  EXPECT_EQ(g_platform.images_written, 1);
  uint8_t back[Platform::kScreenBytes];
  Platform::ReadDisplayMemory(Platform::kColourSegment, back);
  EXPECT_EQ(std::memcmp(back, image, sizeof image), 0);

  Platform::VideoSetMode(7);
  EXPECT_EQ(g_platform.mode_sets, 1);
  Platform::ReadDisplayMemory(Platform::kMonochromeSegment, back);
  EXPECT_EQ(back[0], ' ');
  EXPECT_EQ(back[1], 0x07);
  Platform::WriteDisplayMemory(Platform::kMonochromeSegment, image);
  EXPECT_EQ(g_platform.images_written, 2) << "mode 7 shows B000h";
  uint8_t mode = 0, columns = 0;
  Platform::VideoReadMode(mode, columns);
  EXPECT_EQ(mode, 7);
  EXPECT_EQ(columns, 80);
  EXPECT_EQ(Platform::BiosVideoMode(), 7);
  EXPECT_EQ(Platform::BiosColumnCount(), 80);
}

TEST_F(PcServicesTest, TheCursorAndBorderAreTheModelsWithoutAPresentOfTheirOwn) {
  Platform::VideoSetCursorPosition(7, 21);
  Platform::VideoSetCursorType(0x20, 7);
  Platform::VideoSetBorder(3);
  uint8_t row = 0, column = 0, start_line = 0, end_line = 0;
  Platform::VideoReadCursor(row, column, start_line, end_line);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(column, 21);
  EXPECT_EQ(start_line, 0x20);
  EXPECT_EQ(end_line, 7);
  EXPECT_TRUE(PcModel::ShapeSet());
  EXPECT_EQ(PcModel::Border(), 3);
  EXPECT_EQ(g_platform.images_written + g_platform.mode_sets, 0);
}

TEST_F(PcServicesTest, AReadTakesQueuedKeysAndWaitsOnlyWhenThereIsNone) {
  g_platform.arrived = {0x0231, 0x0332};
  g_platform.typed_during_wait = {0x1C0D};
  EXPECT_TRUE(Platform::KeyAvailable());
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0231);
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0332);
  EXPECT_EQ(g_platform.waits, 0);
  EXPECT_FALSE(Platform::KeyAvailable());
  EXPECT_EQ(Platform::ReadKeyWord(), 0x1C0D);
  EXPECT_EQ(g_platform.waits, 1);
}

TEST_F(PcServicesTest, TheBreakIsOneZeroThenTheQueuedKeysThenZeroWithoutWaiting) {
  Platform::ArmBreakKey();
  g_platform.typed_during_wait = {0x0231, kBreak};
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0231);
  EXPECT_FALSE(Platform::BreakKeyPending());
  g_platform.arrived = {0x0332, 0x0433};  // typed ahead, before the break is pressed
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0332);
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0433);
  EXPECT_EQ(Platform::ReadKeyWord(), 0) << "the break, pressed during this wait";
  EXPECT_TRUE(Platform::BreakKeyPending());
  EXPECT_FALSE(Platform::KeyAvailable());
  EXPECT_EQ(Platform::ReadKeyWord(), 0);
  EXPECT_EQ(g_platform.waits, 2);
}

TEST_F(PcServicesTest, ABreakThatCameWhileNothingReadIsSeenBeforeTheKeysQueuedWithIt) {
  Platform::ArmBreakKey();
  g_platform.arrived = {0x0231, kBreak, 0x0332};
  EXPECT_TRUE(Platform::BreakKeyPending()) << "seen at a look, without a read";
  std::string words;
  while (Platform::KeyAvailable()) words += std::to_string(Platform::ReadKeyWord()) + " ";
  EXPECT_EQ(words, "0 561 818 ");
  EXPECT_EQ(g_platform.waits, 0);
}

// A platform's input that closed (its break key, a signal, the input gone) presses the PC's
// break once; from then on nothing more is taken from it, and the queued keys stay for the
// break path to empty.
TEST_F(PcServicesTest, AClosedInputIsOneBreakAndNothingIsTakenAfterIt) {
  Platform::ArmBreakKey();
  g_platform.arrived = {0x0231};
  EXPECT_TRUE(Platform::KeyAvailable());
  g_platform.input_closed = true;
  g_platform.arrived = {0x0332};  // never taken
  EXPECT_TRUE(Platform::BreakKeyPending());
  EXPECT_EQ(Platform::ReadKeyWord(), 0);
  EXPECT_EQ(Platform::ReadKeyWord(), 0x0231);
  EXPECT_FALSE(Platform::KeyAvailable());
  EXPECT_EQ(Platform::ReadKeyWord(), 0) << "without waiting";
  EXPECT_EQ(g_platform.looks, 1);
  EXPECT_EQ(g_platform.waits + g_platform.shows, 0);
}

}  // namespace
