// The PC model on a state of the test's own: power-on, the mode table and its blanking, the
// cursor and its shape, the key queue and the break, the teletype and the final screen.
#include "platform/shared/pc/pc_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr uint16_t kColourSegment = 0xB800;

// Gives each test a freshly powered-on model on its own state, with helpers that write and read
// the screen through the model's visible memory.
class PcModelTest : public testing::Test {
 protected:
  void SetUp() override {
    std::memset(&state_, 0xA5, sizeof state_);  // power-on must set every field it promises
    PcModel::Attach(state_);
    PcModel::PowerOn();
  }

  // Writes `text` on the visible screen from `row`, `column`, in attribute 1Eh.
  static void Put(int row, int column, const std::string& text) {
    uint8_t* memory = PcModel::VisibleMemory();
    for (size_t i = 0; i < text.size(); ++i) {
      // A cell is two bytes, the character and then its attribute, 80 cells to a row. Row 3,
      // column 5 is cell 245, so its character is at byte 490 and its attribute at 491.
      const size_t offset = 2 * (80 * static_cast<size_t>(row) + static_cast<size_t>(column) + i);
      memory[offset] = static_cast<uint8_t>(text[i]);
      memory[offset + 1] = 0x1E;
    }
  }
  static std::string Row(int row) {
    std::string text;
    for (int x = 0; x < 80; ++x)
      text += static_cast<char>(PcModel::VisibleMemory()[2 * (80 * row + x)]);
    // For a row of blanks the search finds nothing and returns the largest size_t; adding 1 wraps
    // it to 0, and the result is the empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Checks 25 rows of 80 cells, 4000 bytes, for a space in attribute 07h in every cell.
  static bool Blank(const uint8_t* memory) {
    for (int i = 0; i < 4000; i += 2) {
      if (memory[i] != ' ' || memory[i + 1] != 0x07) return false;
    }
    return true;
  }
  static void Type(const std::string& text) {
    for (const char ch : text) PcModel::Teletype(static_cast<uint8_t>(ch));
  }
  // Empties the queue and gives its words in decimal, each followed by a space: 0231h reads "561
  // ". A second call sees only what was pushed since.
  static std::string Keys() {
    std::string words;
    uint16_t word = 0;
    while (PcModel::TakeKeyWord(word)) words += std::to_string(word) + " ";
    return words;
  }

  PcModel::State state_;
};

TEST_F(PcModelTest, PowerOnIsMode3WithBlankMemoriesTheUnderlineAtHomeAndNoKeys) {
  EXPECT_EQ(state_.video_mode, 3);
  EXPECT_EQ(state_.column_count, 80);
  EXPECT_TRUE(Blank(state_.monochrome_memory));
  EXPECT_TRUE(Blank(state_.colour_memory));
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.end_line, 7);
  EXPECT_FALSE(PcModel::ShapeSet());
  EXPECT_FALSE(PcModel::CursorHidden());
  EXPECT_EQ(PcModel::Border(), 0);
  // The mode set by power-on itself is not counted.
  EXPECT_EQ(state_.set_mode_calls, 0u);
  EXPECT_FALSE(PcModel::KeyWaiting());
  EXPECT_FALSE(PcModel::BreakPending());
  PcModel::PressBreak();
  EXPECT_FALSE(PcModel::BreakPending()) << "the break key is not armed at power-on";
}

TEST_F(PcModelTest, TheModelWorksOnTheStateAttached) {
  PcModel::State other;
  // Cleared to zero rather than filled with A5h, but power-on sets the fields checked below either
  // way.
  std::memset(&other, 0, sizeof other);
  PcModel::Attach(other);
  PcModel::PowerOn();
  PcModel::SetBorder(4);
  Put(0, 0, "X");
  // Attaching alone must not reset anything: state_ is found as SetUp left it, while the border
  // and the X stay in the other state.
  PcModel::Attach(state_);
  EXPECT_EQ(PcModel::Border(), 0);
  EXPECT_EQ(Row(0), "");
  EXPECT_EQ(other.border, 4);
  EXPECT_EQ(other.colour_memory[0], 'X');
}

TEST_F(PcModelTest, EachModeHasTheBiosColumnCountAndItsOwnMemory) {
  struct Case {
    uint8_t mode;
    uint16_t columns;
    bool monochrome;
  };
  const Case cases[] = {{0x00, 40, false}, {0x01, 40, false}, {0x02, 80, false}, {0x03, 80, false},
                        {0x04, 40, false}, {0x05, 40, false}, {0x06, 80, false}, {0x07, 80, true},
                        {0x0D, 40, false}, {0x0E, 80, false}, {0x10, 80, false}, {0x12, 80, false},
                        {0x13, 40, false}};
  for (const Case& c : cases) {
    // Asked before the mode is set, so the answer must come from the mode number and not from the
    // current mode.
    EXPECT_EQ(PcModel::ColumnsOfMode(c.mode), c.columns) << int(c.mode);
    PcModel::SetMode(c.mode);
    EXPECT_EQ(state_.video_mode, c.mode);
    EXPECT_EQ(state_.column_count, c.columns) << int(c.mode);
    EXPECT_EQ(PcModel::VisibleMemory(),
              c.monochrome ? state_.monochrome_memory : state_.colour_memory)
        << int(c.mode);
  }
  // By segment either memory can be reached whatever the mode; the last mode set above shows the
  // colour one.
  EXPECT_EQ(PcModel::Memory(0xB000), state_.monochrome_memory);
  EXPECT_EQ(PcModel::Memory(kColourSegment), state_.colour_memory);
  // One count for each SetMode in the loop. Neither power-on nor ColumnsOfMode adds to it.
  EXPECT_EQ(state_.set_mode_calls, std::size(cases));
}

TEST_F(PcModelTest, AModeSetBlanksOnlyTheNewModesMemoryAndHomesTheStartUpCursor) {
  // Fills both memories with something that is not blank, so that it shows which of them the mode
  // set clears.
  std::memset(state_.monochrome_memory, 'm', 4000);
  std::memset(state_.colour_memory, 'c', 4000);
  PcModel::SetCursorPosition(12, 40);
  // A hidden block, differing from the start-up shape in both lines, so the mode set has something
  // to undo.
  PcModel::SetCursorShape(0x20, 0x0D);
  PcModel::SetMode(7);
  EXPECT_TRUE(Blank(state_.monochrome_memory));
  EXPECT_EQ(state_.colour_memory[0], 'c');
  // The first and the last byte together show that the blanking did not stray into the other
  // memory at either end.
  EXPECT_EQ(state_.colour_memory[3999], 'c');
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.end_line, 7);
  EXPECT_FALSE(PcModel::ShapeSet());
  PcModel::SetMode(3);
  EXPECT_TRUE(Blank(state_.colour_memory));
}

TEST_F(PcModelTest, OnlyScanLinesOtherThanTheStartUpOnesCountAsAShapeSet) {
  struct Case {
    uint8_t start, end;
    bool shape_set, hidden;
  };
  const Case cases[] = {
      {0x06, 7, false, false},  // the start-up underline
      {0x26, 7, false, true},   // the same lines hidden
      {0x46, 7, false, false},  // bit 6 is not part of the lines
      {0x00, 7, true, false},   // a block
      {0x20, 7, true, true},    // a hidden block
      {0x06, 0x0E, true, false},
  };
  for (const Case& c : cases) {
    PcModel::SetCursorShape(c.start, c.end);
    // The cursor keeps the byte as given, hiding bit included; only the two questions below
    // interpret it.
    EXPECT_EQ(PcModel::CurrentCursor().start_line, c.start);
    EXPECT_EQ(PcModel::CurrentCursor().end_line, c.end);
    EXPECT_EQ(PcModel::ShapeSet(), c.shape_set) << int(c.start) << "-" << int(c.end);
    EXPECT_EQ(PcModel::CursorHidden(), c.hidden) << int(c.start);
  }
  PcModel::SetCursorPosition(24, 79);
  EXPECT_EQ(PcModel::CurrentCursor().row, 24);
  EXPECT_EQ(PcModel::CurrentCursor().column, 79);
  EXPECT_EQ(PcModel::CurrentCursor().start_line, 0x06) << "the position leaves the shape";
}

TEST_F(PcModelTest, KeysComeOutInOrderAcrossTheRingAndAFullQueueDropsTheNewest) {
  // Half a queue at a time, so that the ring wraps several times.
  for (uint16_t round = 0; round < 5; ++round) {
    std::string expected;
    for (uint16_t i = 0; i < PcModel::kQueueCapacity / 2 + 3; ++i) {
      const uint16_t word = static_cast<uint16_t>(round * 100 + i);
      PcModel::PushKeyWord(word);
      expected += std::to_string(word) + " ";
    }
    // Reading the words back empties the queue, so each round starts with full room but further
    // along the ring.
    EXPECT_EQ(Keys(), expected) << round;
  }
  EXPECT_EQ(PcModel::QueueRoom(), PcModel::kQueueCapacity);
  // Pushes 0 up to the capacity plus 1. The last two find no room and are dropped, so the last
  // word read back is the capacity minus 1.
  for (uint16_t i = 0; i < PcModel::kQueueCapacity + 2; ++i) PcModel::PushKeyWord(i);
  EXPECT_EQ(PcModel::QueueRoom(), 0);
  uint16_t word = 0;
  uint16_t last = 0;
  int count = 0;
  while (PcModel::TakeKeyWord(word)) {
    last = word;
    ++count;
  }
  EXPECT_EQ(count, PcModel::kQueueCapacity);
  EXPECT_EQ(last, PcModel::kQueueCapacity - 1);
  EXPECT_FALSE(PcModel::KeyWaiting());
}

TEST_F(PcModelTest, AnArmedBreakIsReportedOnceAheadOfTheQueuedKeysWhichStay) {
  PcModel::ArmBreak();
  PcModel::PushKeyWord(0x0231);
  PcModel::PushKeyWord(0x1C0D);
  PcModel::PressBreak();
  EXPECT_TRUE(PcModel::BreakPending());
  EXPECT_TRUE(PcModel::KeyWaiting());
  PcModel::PressBreak();  // held, or pressed again: still one break
  // The break's zero comes first although both keys were queued before it; 561 is 0231h and 7181
  // is 1C0Dh.
  EXPECT_EQ(Keys(), "0 561 7181 ");
  EXPECT_TRUE(PcModel::BreakPending()) << "the flag stays set";
  EXPECT_FALSE(PcModel::KeyWaiting());
}

TEST_F(PcModelTest, ABreakBeforeArmingQueuesAnEmptyKeyWordAndSetsNoFlag) {
  PcModel::PushKeyWord(0x0231);
  PcModel::PressBreak();
  PcModel::PushKeyWord(0x1C0D);
  EXPECT_FALSE(PcModel::BreakPending());
  // Unarmed, the zero is an ordinary entry and keeps its place between the two keys, where an
  // armed break would come ahead of them.
  EXPECT_EQ(Keys(), "561 0 7181 ");
}

// However often the platform says its input closed, the break key is pressed once.
TEST_F(PcModelTest, AClosedInputPressesTheBreakKeyOnce) {
  PcModel::CloseInput();
  PcModel::CloseInput();
  EXPECT_EQ(Keys(), "0 ") << "not armed: one empty key word";
  PcModel::ArmBreak();
  PcModel::CloseInput();
  // The input was already counted as closed before the break was armed, so closing it again
  // presses nothing.
  EXPECT_FALSE(PcModel::BreakPending());
}

TEST_F(PcModelTest, TheTeletypeWritesAtTheCursorAndFollowsTheControlCodes) {
  Put(3, 0, "old line");
  PcModel::SetCursorPosition(3, 4);
  // From column 4, NEW gives "old NEWe" and the bell prints nothing. The return goes to column 0,
  // where > is written; the first backspace goes back to 0, the second stays there, and ! replaces
  // the >. The line feed keeps column 1, so the dot lands there on row 4 and the cursor ends at
  // column 2.
  Type("NEW\a\r>\b\b!\n.");
  EXPECT_EQ(Row(3), "!ld NEWe");
  EXPECT_EQ(PcModel::VisibleMemory()[2 * (80 * 3 + 5) + 1], 0x1E) << "the attribute stays";
  EXPECT_EQ(Row(4), " .");
  EXPECT_EQ(PcModel::CurrentCursor().row, 4);
  EXPECT_EQ(PcModel::CurrentCursor().column, 2);
}

TEST_F(PcModelTest, TheTeletypeWrapsAtTheLastColumnAndScrollsAtTheLastRow) {
  Put(0, 0, "top");
  Put(1, 0, "second");
  Put(24, 0, "bottom");
  PcModel::SetCursorPosition(24, 78);
  Type("ab");  // the b fills the last cell: the line wraps, the screen scrolls
  EXPECT_EQ(Row(0), "second");
  // "bottom" and 72 blanks fill columns 0 to 77, so the a stands in 78 and the b in 79, one row up
  // after the scroll.
  EXPECT_EQ(Row(23), "bottom" + std::string(72, ' ') + "ab");
  EXPECT_EQ(Row(24), "");
  for (int i = 2 * 80 * 24; i < 4000; i += 2) EXPECT_EQ(PcModel::VisibleMemory()[i + 1], 0x07);
  EXPECT_EQ(PcModel::CurrentCursor().row, 24);
  EXPECT_EQ(PcModel::CurrentCursor().column, 0);
  // A line feed on the last row scrolls as well, taking the same line from row 23 to row 22.
  Type("\n");
  EXPECT_EQ(Row(22), "bottom" + std::string(72, ' ') + "ab");
  // A cursor placed off the screen writes on its last row and column.
  PcModel::SetCursorPosition(30, 90);
  Type("Z");
  // The Z went to row 24, column 79; filling that cell wrapped the line and scrolled the screen,
  // so it is now at the end of row 23.
  EXPECT_EQ(Row(23).back(), 'Z');
  EXPECT_EQ(PcModel::CurrentCursor().row, 24);
}

TEST_F(PcModelTest, TheFinalScreenIsTheRowsToTheCursorsWithTrailingBlanksCut) {
  Put(0, 0, "C:\\>bmedit");
  // The length is given because the text holds a zero byte, which would otherwise end it.
  Put(1, 2, std::string("a\0b\xFF", 4) + "  " + std::string(1, '\0') + "\xFF");
  Put(2, 0, "below the cursor");
  PcModel::SetCursorPosition(1, 70);
  ASSERT_EQ(PcModel::FinalScreenRows(), 2);
  uint8_t text[80];
  uint8_t length = PcModel::FinalScreenLine(0, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), length), "C:\\>bmedit");
  length = PcModel::FinalScreenLine(1, text);
  // The zero between a and b comes out as a space, while the spaces, the zero and the FFh after
  // the b all count as blank and are cut.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text), length), "  a b");
  PcModel::SetCursorPosition(200, 0);
  // A cursor row below the screen is held to the last one, so 200 gives all 25 rows and no more.
  EXPECT_EQ(PcModel::FinalScreenRows(), 25);
  EXPECT_EQ(PcModel::FinalScreenLine(24, text), 0);
}

}  // namespace
