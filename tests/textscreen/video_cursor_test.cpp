/*
 * Checks the cursor and border calls by setting the simulated PC's state, making one call and
 * reading the state back. Hide and show are run over a table of start lines, because they may
 * alter only bits 5 and 6 and must leave the end line alone.
 */
#include "textscreen/video_cursor.h"

#include <gtest/gtest.h>

#include "platform/sim/sim_pc.h"

namespace {

struct Shape {
  uint8_t start, end;
};

Shape CurrentShape() {
  return {SimPc::Machine().cursor.start_line, SimPc::Machine().cursor.end_line};
}

void SetShape(Shape shape) {
  SimPc::Machine().cursor.start_line = shape.start;
  SimPc::Machine().cursor.end_line = shape.end;
}

TEST(VideoCursorTest, HideAndShowChangeOnlyTheDisplayBits) {
  struct Case {
    Shape before;
    Shape hidden;
    Shape shown;
  };
  const Case cases[] = {
      {{6, 7}, {0x26, 7}, {6, 7}},     // the underline: hidden as 38, shown back as 6
      {{0x26, 7}, {0x26, 7}, {6, 7}},  // hiding a hidden cursor changes nothing
      {{0x46, 7}, {0x26, 7}, {6, 7}},  // bit 6 is cleared both ways
      {{0, 7}, {0x20, 7}, {0, 7}},    {{0x6D, 0x0E}, {0x2D, 0x0E}, {0x0D, 0x0E}},
  };
  // For 0x6D, hiding clears 0x40 and leaves 0x20 set, giving 0x2D; showing clears both and gives
  // 0x0D.
  for (const Case& c : cases) {
    SimPc::PowerOn();
    SetShape(c.before);
    VideoCursor::HideCursor();
    EXPECT_EQ(CurrentShape().start, c.hidden.start) << int(c.before.start);
    EXPECT_EQ(CurrentShape().end, c.hidden.end);
    // Hiding has changed the shape, so it is put back before the show is tried.
    SetShape(c.before);
    VideoCursor::ShowCursor();
    EXPECT_EQ(CurrentShape().start, c.shown.start) << int(c.before.start);
    EXPECT_EQ(CurrentShape().end, c.shown.end);
  }
}

TEST(VideoCursorTest, ShapePositionAndBorderGoStraightToTheBios) {
  SimPc::PowerOn();
  SetShape({0x26, 7});
  VideoCursor::SetCursorShape(0, 7);
  EXPECT_EQ(CurrentShape().start, 0);
  EXPECT_EQ(CurrentShape().end, 7);

  VideoCursor::SetCursorPos(0, 0);
  EXPECT_EQ(SimPc::Machine().cursor.row, 0);
  EXPECT_EQ(SimPc::Machine().cursor.column, 0);
  // Unequal values reveal a swap of column and row, which 0, 0 cannot.
  VideoCursor::SetCursorPos(5, 12);
  uint8_t column = 0, row = 0;
  VideoCursor::GetCursorPos(column, row);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(row, 12);

  SimPc::Machine().border = 4;
  VideoCursor::SetBorder(0);
  EXPECT_EQ(SimPc::Machine().border, 0);
}

}  // namespace
