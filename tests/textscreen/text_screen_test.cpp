/*
 * Checks the text screen module against the simulated PC: cell offsets and attributes, allocation,
 * capture and presentation, text and number drawing, mouse pointer handling and the failed
 * allocation. The fixture powers the machine on before it initialises the module and allocates an
 * image, since both steps read the machine's state. Its tests then draw into that image and
 * compare bytes with literal expectations. The last two tests do without the fixture because they
 * must set up the mouse driver or the allocation limit before the module runs.
 */
#include "textscreen/text_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/sim/sim_pc.h"

namespace {

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    TextScreen::InitTextScreen();
    TextScreen::AllocScreen(image_);
  }
  // Characters of row `row` from `column` on, `count` of them; character 0 reads as '.'.
  std::string Cells(uint8_t column, uint8_t row, uint8_t count) const {
    // Only the character byte of each cell is read, so attributes need their own checks at offset
    // + 1. Character 0 becomes a dot to make untouched cells visible in the expected strings.
    std::string text;
    for (uint8_t i = 0; i < count; ++i) {
      const uint8_t ch = image_->bytes[TextScreen::CellOffset(uint8_t(column + i), row)];
      text += ch == 0 ? '.' : static_cast<char>(ch);
    }
    return text;
  }
  ScreenBuffer image_ = nullptr;
};

TEST_F(TextScreenTest, CellOffsetAndMakeAttrFollowTheCellLayout) {
  EXPECT_EQ(TextScreen::CellOffset(0, 0), 0);
  // 2 * 61 + 2 * 10 * 80 = 122 + 1600 = 1722.
  EXPECT_EQ(TextScreen::CellOffset(61, 10), 1722);
  EXPECT_EQ(TextScreen::CellOffset(79, 24), 3998);
  EXPECT_EQ(TextScreen::MakeAttr(7, 0), 7);
  EXPECT_EQ(TextScreen::MakeAttr(12, 0), 12);
  EXPECT_EQ(TextScreen::MakeAttr(4, 0), 4);
  // 15 + 16 * 1 = 31, the only case here with a background other than 0.
  EXPECT_EQ(TextScreen::MakeAttr(15, 1), 31);
}

TEST_F(TextScreenTest, AllocScreenReadsTheSegmentOfTheCurrentMode) {
  struct Case {
    uint8_t mode;
    uint16_t segment;
  };
  // The mode changes after SetUp has already allocated once, so a segment remembered from that
  // first call would fail here. The two memories hold different letters, which shows where the
  // copy was really read from.
  for (const Case& c : {Case{7, 0xB000}, Case{3, 0xB800}, Case{2, 0xB800}}) {
    SimPc::Machine().video_mode = c.mode;
    std::memset(SimPc::Machine().monochrome_memory, 'm', 4000);
    std::memset(SimPc::Machine().colour_memory, 'c', 4000);
    ScreenBuffer copy = nullptr;
    TextScreen::AllocScreen(copy);
    EXPECT_EQ(TextScreen::VideoSegment(), c.segment) << "mode " << int(c.mode);
    EXPECT_EQ(TextScreen::ScreenRows(), 25);
    EXPECT_EQ(copy->bytes[1234], c.segment == 0xB000 ? 'm' : 'c') << "mode " << int(c.mode);
  }
}

TEST_F(TextScreenTest, CaptureRefreshesAndPresentShowsTheWholeImage) {
  SimPc::VisibleMemory()[100] = 'Z';
  TextScreen::CaptureScreen(image_);
  EXPECT_EQ(image_->bytes[100], 'Z');
  // Byte 3998 is the character of the last cell, (79, 24), so the comparison also proves that the
  // copy reaches the end of the image.
  image_->bytes[3998] = 'Q';
  TextScreen::PresentScreen(image_);
  EXPECT_EQ(0, std::memcmp(SimPc::VisibleMemory(), image_->bytes, 4000));
  // The allocation in SetUp and the capture only read the display, so the single present accounts
  // for the whole count.
  EXPECT_EQ(SimPc::Machine().frame_count, 1u);
}

TEST_F(TextScreenTest, FillScreenBlanksEveryCellWithCharacterZero) {
  TextScreen::FillScreen(image_, 0x1F);
  for (int i = 0; i < 4000; i += 2) {
    ASSERT_EQ(image_->bytes[i], 0) << i;
    ASSERT_EQ(image_->bytes[i + 1], 0x1F) << i;
  }
}

TEST_F(TextScreenTest, WriteTextClipsAtColumn79UnlessItWraps) {
  TextScreen::FillScreen(image_, 7);
  const ShortText ten = MakeText("0123456789");
  // Columns 75 to 79 take 01234; the other five characters are dropped and must not turn up in row
  // 4.
  TextScreen::WriteText(image_, ten, 75, 3, 12, false);
  EXPECT_EQ(Cells(70, 3, 10), ".....01234");
  EXPECT_EQ(Cells(0, 4, 80), std::string(80, '.'));
  EXPECT_EQ(image_->bytes[TextScreen::CellOffset(79, 3) + 1], 12);

  // Column 80 of row 5 has the same offset as column 0 of row 6, so both rows are checked for
  // stray characters.
  TextScreen::WriteText(image_, ten, 80, 5, 12, false);
  EXPECT_EQ(Cells(0, 5, 80), std::string(80, '.'));
  EXPECT_EQ(Cells(0, 6, 80), std::string(80, '.'));

  TextScreen::WriteText(image_, ten, 75, 8, 12, true);
  EXPECT_EQ(Cells(75, 8, 5), "01234");
  EXPECT_EQ(Cells(0, 9, 6), "56789.");

  // A wrapping text at the bottom stops at the image's last cell.
  TextScreen::WriteText(image_, ten, 77, 24, 12, true);
  // The cells start at 3994, 3996 and 3998; the fourth character would start at 4000, past the
  // image.
  EXPECT_EQ(Cells(77, 24, 3), "012");
}

TEST_F(TextScreenTest, WriteTextChangesOnlyItsOwnCellsAndGivesEachTheAttribute) {
  TextScreen::FillScreen(image_, 7);
  ScreenImage before = *image_;
  TextScreen::WriteText(image_, MakeText(""), 10, 10, 12, false);
  EXPECT_EQ(0, std::memcmp(before.bytes, image_->bytes, 4000));

  TextScreen::WriteText(image_, MakeText("a b"), 10, 10, 0x1F, false);
  for (int i = 0; i < 4000; ++i) {
    const int first = TextScreen::CellOffset(10, 10);
    // Three characters take six bytes, 1620 to 1625 here; every byte outside them must keep its
    // value.
    if (i >= first && i < first + 6) continue;
    ASSERT_EQ(image_->bytes[i], before.bytes[i]) << i;
  }
  EXPECT_EQ(Cells(10, 10, 3), "a b");
  for (uint8_t x = 10; x < 13; ++x) {
    EXPECT_EQ(image_->bytes[TextScreen::CellOffset(x, 10) + 1], 0x1F);
  }
}

TEST_F(TextScreenTest, WriteNumberWritesTheDecimalForm) {
  struct Case {
    int32_t value;
    const char* cells;
  };
  // Each string is 11 cells long, the length of the longest form, -2147483648. That value is spelt
  // as a subtraction because 2147483648 does not fit a 32-bit int.
  const Case cases[] = {{0, "0.........."},
                        {-5, "-5........."},
                        {2147483647, "2147483647."},
                        {-2147483647 - 1, "-2147483648"},
                        {256, "256........"}};
  for (const Case& c : cases) {
    TextScreen::FillScreen(image_, 7);
    TextScreen::WriteNumber(image_, c.value, 5, 2, 4);
    EXPECT_EQ(Cells(5, 2, 11), c.cells) << c.value;
  }
  // A shorter number over a longer one leaves the longer one's last characters standing.
  TextScreen::FillScreen(image_, 7);
  TextScreen::WriteNumber(image_, 12345, 0, 0, 4);
  TextScreen::WriteNumber(image_, 99, 0, 0, 4);
  EXPECT_EQ(Cells(0, 0, 6), "99345.");
  // Clipped at column 79.
  TextScreen::WriteNumber(image_, 12345, 77, 1, 4);
  EXPECT_EQ(Cells(77, 1, 3), "123");
  EXPECT_EQ(Cells(0, 2, 1), ".");
}

TEST(MousePointerTest, PresentHidesThePointerAroundTheCopyOnlyWithADriver) {
  // Power-on comes first in each round, so the second round starts without the driver installed in
  // the first.
  for (bool installed : {true, false}) {
    SimPc::PowerOn();
    if (installed) SimPc::InstallMouseDriver(2);
    TextScreen::InitTextScreen();
    EXPECT_EQ(TextScreen::MousePresent(), installed);
    ScreenBuffer image = nullptr;
    TextScreen::AllocScreen(image);
    TextScreen::PresentScreen(image);
    const SimPc::State& machine = SimPc::Machine();
    const std::string log(reinterpret_cast<const char*>(machine.mouse_log),
                          machine.mouse_log_count);
    // With a driver the letters are the reset and show from InitTextScreen, then the hide and show
    // around the copy. Without one, only the reset that looks for it is logged.
    EXPECT_EQ(log, installed ? "RSHS" : "R");
    if (installed) {
      EXPECT_EQ(machine.mouse_counter, 0) << "pointer visible again after the present";
    }
  }
}

TEST(AllocScreenTest, AFailedAllocationEndsTheProgramWithRuntimeError203) {
  SimPc::PowerOn();
  // One allocation is allowed: the first AllocScreen succeeds and the second gets null.
  SimPc::LimitAllocations(1);
  // The runtime error ends the program, so the calls run in a child and the test survives to
  // inspect the exit status and output.
  const SimPc::RunEnd end = SimPc::RunInChild([] {
    ScreenBuffer first = nullptr, second = nullptr;
    TextScreen::AllocScreen(first);
    TextScreen::AllocScreen(second);
  });
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(SimPc::Machine().exit_status, 203);
  EXPECT_STREQ(SimPc::Machine().stdout_text, "Runtime error 203 at 0003:0001.\r\n");
}

}  // namespace
