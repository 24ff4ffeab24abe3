// The PC's display memory as console cells, and the BIOS cursor as the console's.
#include "platform/windows/console_cells.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct CellCase {
  uint8_t code, attribute;
  uint16_t character, attributes;
};

TEST(ConsoleCells, GlyphsAreCodePage437AndAttributesThePcBits) {
  constexpr CellCase kCases[] = {
      {'A', 0x07, u'A', 0x07},     // light grey on black
      {0, 0x07, u' ', 0x07},       // character 0 shows blank
      {0x01, 0x0C, 0x263A, 0x0C},  // the smiling face, light red
      {0x1B, 0x1F, 0x2190, 0x1F},  // the left arrow, white on blue
      {0xB1, 0x4E, 0x2592, 0x4E},  // the shaded block, yellow on red
      {0xCD, 0x70, 0x2550, 0x70},  // the double line, black on grey
      {0xFF, 0x8F, 0x00A0, 0x8F},  // bit 7: the console's bright background
      {0x7F, 0x02, 0x2302, 0x02},  // the house
  };
  for (const CellCase& cell_case : kCases) {
    const ConsoleCells::Cell cell = ConsoleCells::FromPc(cell_case.code, cell_case.attribute);
    EXPECT_EQ(cell.character, cell_case.character) << int{cell_case.code};
    EXPECT_EQ(cell.attributes, cell_case.attributes) << int{cell_case.code};
  }
}

TEST(ConsoleCells, ARowConvertsItsEightyCells) {
  uint8_t memory[4000];
  for (int i = 0; i < 4000; i += 2) {
    memory[i] = static_cast<uint8_t>('a' + (i / 2) % 26);
    memory[i + 1] = static_cast<uint8_t>(i / 160);
  }
  ConsoleCells::Cell cells[80];
  ConsoleCells::ConvertRow(memory, 24, cells);
  EXPECT_EQ(cells[0].character, u'a' + (24 * 80) % 26);
  EXPECT_EQ(cells[79].character, u'a' + (24 * 80 + 79) % 26);
  EXPECT_EQ(cells[79].attributes, 24);
}

TEST(ConsoleCells, RowDiffersSeesACharacterOrAnAttributeOfItsRowOnly) {
  uint8_t before[4000] = {};
  uint8_t after[4000] = {};
  EXPECT_FALSE(ConsoleCells::RowDiffers(before, after, 3));
  after[3 * 160 + 159] = 0x70;  // the attribute of row 3's last cell
  EXPECT_TRUE(ConsoleCells::RowDiffers(before, after, 3));
  EXPECT_FALSE(ConsoleCells::RowDiffers(before, after, 2));
  EXPECT_FALSE(ConsoleCells::RowDiffers(before, after, 4));
  std::memset(after, 0, sizeof after);
  after[24 * 160] = 'x';
  EXPECT_TRUE(ConsoleCells::RowDiffers(before, after, 24));
}

struct ShapeCase {
  uint8_t start_line, end_line;
  uint8_t percent;
  bool visible;
};

TEST(ConsoleCells, TheCursorShapeOfTheScanLines) {
  constexpr ShapeCase kCases[] = {
      {6, 7, 25, true},      // the underline
      {0, 7, 100, true},     // the block
      {4, 7, 50, true},      // the lower half
      {7, 7, 12, true},      // one line
      {0x20, 0, 12, false},  // bit 5: hidden
      {0x26, 7, 25, false},  // hidden, the underline's lines kept
      {0x46, 7, 25, true},   // bit 6 alone hides nothing
      {7, 2, 100, true},     // end above start: two parts, all of the cell
      {6, 13, 25, true},     // lines past the cell end at its last
  };
  for (const ShapeCase& shape_case : kCases) {
    const ConsoleCells::CursorShape shape =
        ConsoleCells::FromScanLines(shape_case.start_line, shape_case.end_line);
    EXPECT_EQ(shape.size_percent, shape_case.percent)
        << int{shape_case.start_line} << "-" << int{shape_case.end_line};
    EXPECT_EQ(shape.visible, shape_case.visible)
        << int{shape_case.start_line} << "-" << int{shape_case.end_line};
  }
}

}  // namespace
