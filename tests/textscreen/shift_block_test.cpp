/*
 * Checks how ShiftBlock moves, mirrors and blanks rectangles of an 80x25 image made of character
 * and attribute pairs. The fixture fills the image with a pattern in which no two cells are equal
 * and keeps a copy, so a test can tell from a cell's bytes where they came from, or compare the
 * whole image with the copy. Tests that run several shifting cases call SetUp again before each,
 * since a shift destroys the pattern. The last test does without the fixture: it raises the
 * simulated machine's column count and watches a second image for stray writes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sim/sim_pc.h"
#include "textscreen/text_screen.h"

namespace {

using TextScreen::ShiftBlock;

// Every cell of the pattern is distinct: character from the column, attribute from the row.
uint8_t PatternChar(int x) { return static_cast<uint8_t>('0' + x); }
// Rows 0 to 24 give 0x10 to 0x28, so the fills that Blank is asked about (7, 9 and 0x4E) cannot be
// mistaken for a row's attribute.
uint8_t PatternAttr(int y) { return static_cast<uint8_t>(0x10 + y); }

class ShiftBlockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SimPc::PowerOn();
    TextScreen::AllocScreen(image_);
    for (int y = 0; y < 25; ++y) {
      for (int x = 0; x < 80; ++x) {
        image_->bytes[Offset(x, y)] = PatternChar(x);
        image_->bytes[Offset(x, y) + 1] = PatternAttr(y);
      }
    }
    // Copies the image, not the pointer, so later changes through image_ leave the copy as it was.
    original_ = *image_;
  }
  // Two bytes a cell, row after row: cell (10, 5) has its character at 2 * (400 + 10) = 820 and
  // its attribute at 821.
  static int Offset(int x, int y) { return 2 * (80 * y + x); }
  // True when cell (x, y) holds what the pattern had at (from_x, from_y).
  bool Holds(int x, int y, int from_x, int from_y) const {
    return image_->bytes[Offset(x, y)] == PatternChar(from_x) &&
           image_->bytes[Offset(x, y) + 1] == PatternAttr(from_y);
  }
  // A blanked cell holds character 0, not a space; the pattern's characters run from 0x30 to 0x7F,
  // so an untouched cell cannot pass.
  bool Blank(int x, int y, uint8_t fill) const {
    return image_->bytes[Offset(x, y)] == 0 && image_->bytes[Offset(x, y) + 1] == fill;
  }
  bool Unchanged() const { return std::memcmp(image_->bytes, original_.bytes, 4000) == 0; }

  ScreenBuffer image_ = nullptr;
  ScreenImage original_{};
};

TEST_F(ShiftBlockTest, ShiftUpOfTheWholeImageByOneMovesRowsAndBlanksTheLast) {
  ShiftBlock(image_, TextScreen::kShiftUp, 0, 0, 79, 24, 1, 7);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 80; ++x) ASSERT_TRUE(Holds(x, y, x, y + 1)) << x << "," << y;
  }
  for (int x = 0; x < 80; ++x) ASSERT_TRUE(Blank(x, 24, 7)) << x;
}

// Each direction over columns 10 to 19, rows 5 to 7, and over the whole image (whose rows
// follow one another in memory), by 3 (or 2 rows): where each cell of the rectangle takes its
// contents from, and the cells outside stay as they were.
TEST_F(ShiftBlockTest, EveryDirectionMovesTheRectangleAndBlanksWhatFallsVacant) {
  struct Case {
    uint8_t mode;
    uint8_t count;
    int dx, dy;  // a cell takes the contents of (x + dx, y + dy) when that lies inside
  };
  // Up by 2 over rows 5 to 7: row 5 takes row 7, while rows 6 and 7 would need rows 8 and 9 and so
  // fall vacant.
  const Case cases[] = {{TextScreen::kShiftUp, 2, 0, 2},
                        {TextScreen::kShiftDown, 2, 0, -2},
                        {TextScreen::kShiftLeft, 3, 3, 0},
                        {TextScreen::kShiftRight, 3, -3, 0}};
  struct Area {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
  };
  for (const Area area : {Area{10, 5, 19, 7}, Area{0, 0, 79, 24}}) {
    for (const Case& c : cases) {
      SetUp();
      ShiftBlock(image_, c.mode, static_cast<uint8_t>(area.left), static_cast<uint8_t>(area.top),
                 static_cast<uint8_t>(area.right), static_cast<uint8_t>(area.bottom), c.count,
                 0x4E);
      for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 80; ++x) {
          SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " over " << area.left << ","
                                          << area.top << " at " << x << "," << y);
          if (!area.Contains(x, y)) {
            ASSERT_TRUE(Holds(x, y, x, y));
          } else if (area.Contains(x + c.dx, y + c.dy)) {
            ASSERT_TRUE(Holds(x, y, x + c.dx, y + c.dy));
          } else {
            // A source outside the rectangle is not used even where the image has a cell there:
            // left by 3 over columns 10 to 19 blanks column 17 rather than taking column 20.
            ASSERT_TRUE(Blank(x, y, 0x4E));
          }
        }
      }
    }
  }
}

// Rows 5 to 7 make a height of 3, the least count that leaves no row a source inside.
TEST_F(ShiftBlockTest, ACountOfTheHeightOrMoreBlanksTheRectangle) {
  for (uint8_t count : {uint8_t{3}, uint8_t{4}, uint8_t{200}}) {
    SetUp();
    ShiftBlock(image_, TextScreen::kShiftUp, 10, 5, 19, 7, count, 7);
    for (int y = 5; y <= 7; ++y) {
      for (int x = 10; x <= 19; ++x) ASSERT_TRUE(Blank(x, y, 7)) << int(count);
    }
    EXPECT_TRUE(Holds(10, 8, 10, 8));
  }
}

TEST_F(ShiftBlockTest, AThinRectangleIsBlankedByTheFirstStep) {
  struct Case {
    uint8_t mode, left, top, right, bottom;
  };
  const Case cases[] = {{TextScreen::kShiftUp, 0, 3, 79, 3},
                        {TextScreen::kShiftDown, 0, 3, 79, 3},
                        {TextScreen::kShiftLeft, 40, 0, 40, 24},
                        {TextScreen::kShiftRight, 40, 0, 40, 24}};
  for (const Case& c : cases) {
    SetUp();
    ShiftBlock(image_, c.mode, c.left, c.top, c.right, c.bottom, 1, 9);
    for (int y = c.top; y <= c.bottom; ++y) {
      for (int x = c.left; x <= c.right; ++x) ASSERT_TRUE(Blank(x, y, 9)) << int(c.mode);
    }
  }
}

TEST_F(ShiftBlockTest, MirrorsReverseTheRectangleAndTwiceRestoreIt) {
  ShiftBlock(image_, TextScreen::kMirrorLeftRight, 0, 2, 4, 2, 1, 7);
  for (int x = 0; x <= 4; ++x) EXPECT_TRUE(Holds(x, 2, 4 - x, 2)) << x;
  EXPECT_TRUE(Holds(5, 2, 5, 2));
  // Another count and fill than in the first call: a mirror depends on neither, so it still undoes
  // the first.
  ShiftBlock(image_, TextScreen::kMirrorLeftRight, 0, 2, 4, 2, 9, 0x55);
  EXPECT_TRUE(Unchanged());

  ShiftBlock(image_, TextScreen::kMirrorTopBottom, 3, 10, 6, 13, 0, 0);
  for (int y = 10; y <= 13; ++y) {
    // Rows 10 and 13 change places, as do 11 and 12: each pair adds up to 23.
    for (int x = 3; x <= 6; ++x) EXPECT_TRUE(Holds(x, y, x, 23 - y)) << x << "," << y;
  }
  ShiftBlock(image_, TextScreen::kMirrorTopBottom, 3, 10, 6, 13, 200, 0x77);
  EXPECT_TRUE(Unchanged());
}

TEST_F(ShiftBlockTest, UnknownModesEmptyRectanglesAndCountZeroChangeNothing) {
  ShiftBlock(image_, 6, 0, 0, 79, 24, 1, 7);
  ShiftBlock(image_, 255, 0, 0, 79, 24, 1, 7);
  for (uint8_t mode = 0; mode <= 5; ++mode) {
    ShiftBlock(image_, mode, 20, 0, 19, 24, 1, 7);
    ShiftBlock(image_, mode, 0, 9, 79, 8, 1, 7);
  }
  // Shifts only: a mirror turns its rectangle even with count 0.
  for (uint8_t mode = 0; mode <= 3; ++mode) ShiftBlock(image_, mode, 0, 0, 79, 24, 0, 7);
  EXPECT_TRUE(Unchanged());
}

}  // namespace

namespace {

// With a display that reports more than 80 columns, cell offsets reach past the 80x25
// image; nothing outside it may change.
TEST(ShiftBlockBoundsTest, WideColumnCountsNeverWriteOutsideTheImage) {
  SimPc::PowerOn();
  ScreenBuffer image = nullptr, neighbour = nullptr;
  TextScreen::AllocScreen(image);
  TextScreen::AllocScreen(neighbour);
  std::memset(neighbour->bytes, 0xA5, sizeof(ScreenImage));
  const ScreenImage before = *neighbour;
  // At 132 columns a row, cell (79, 24) would lie at 2 * (132 * 24 + 79) = 6494, beyond the
  // image's 4000 bytes.
  SimPc::Machine().column_count = 132;
  for (uint8_t mode = 0; mode <= 5; ++mode) {
    ShiftBlock(image, mode, 0, 0, 79, 24, 1, 7);
  }
  TextScreen::FillScreen(image, 7);
  EXPECT_EQ(0, std::memcmp(before.bytes, neighbour->bytes, sizeof(ScreenImage)));
}

}  // namespace
