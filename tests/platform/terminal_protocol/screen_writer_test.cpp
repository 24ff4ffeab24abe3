/*
 * Checks what the screen writer sends by playing its bytes into libvterm, a terminal emulator, and
 * comparing the emulated cells with the PC screen image they came from. An image holds 4000 bytes,
 * a character and an attribute for each of 80 by 25 cells. The usual path is StartOn with the
 * emulator's size, then Present, which renders into the shared g_out and feeds the result to the
 * emulator, then Compare. The writer remembers between calls what it has sent, so a rendering test
 * starts it first and feeds the emulator every frame it means to compare. The Cp437 tests at the
 * end check the character tables alone.
 */
#include "platform/terminal_protocol/screen_writer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/terminal_protocol/cp437.h"

namespace {

// The size of the PC image, not of the terminal: an Emulator may be larger or smaller, and Compare
// handles both.
constexpr int kColumns = 80;
constexpr int kRows = 25;

using Image = std::vector<uint8_t>;

// The index of the character byte of a cell in a screen image; its attribute follows.
size_t CellOffset(int row, int column) {
  // Row 24, column 79 gives 2 * 1999 = 3998, with the attribute at 3999. The column may run past
  // 79: tests that fill a whole screen pass row 0 and a cell number up to 1999.
  return static_cast<size_t>(2 * (row * kColumns + column));
}

Image BlankImage(uint8_t attribute = 7) {
  Image image(4000);
  for (size_t i = 0; i < image.size(); i += 2) {
    // Character 0 shows as a blank just like a space, so an untouched cell compares equal to an
    // empty one.
    image[i] = 0;
    image[i + 1] = attribute;
  }
  return image;
}

void Put(Image& image, int row, int column, const std::string& text, uint8_t attribute) {
  // Text that is too long would run on into the next row of the image. The failed assertion leaves
  // only this helper, and the calling test goes on with the image unchanged.
  ASSERT_LE(static_cast<size_t>(column) + text.size(), static_cast<size_t>(kColumns)) << text;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t offset = CellOffset(row, column) + 2 * i;
    image[offset] = static_cast<uint8_t>(text[i]);
    image[offset + 1] = attribute;
  }
}

ScreenWriter::Cursor CursorAt(uint8_t row, uint8_t column) {
  return ScreenWriter::Cursor{row, column, 6, 7, false};
}

// A terminal emulator that takes the writer's output, with what a test needs to know of it.
class Emulator {
 public:
  // UTF-8 must be on before any glyph arrives, or its bytes would be taken as separate characters.
  // The reset reports the terminal's properties through the callbacks, which is why the shape is
  // put back to 0 at the end: from then on a nonzero shape comes from bytes that a test has fed.
  Emulator(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = &Emulator::SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    Feed("\x1b[?7l");   // the program starts with autowrap off
    cursor_shape_ = 0;  // what the reset reported is the terminal's own
  }
  ~Emulator() { vterm_free(vt_); }
  // libvterm keeps the addresses of this object and of its callbacks_, and the destructor frees
  // vt_. A copy would share the terminal and free it a second time.
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
  void Feed(const OutputBuffer& out) {
    vterm_input_write(vt_, reinterpret_cast<const char*>(out.bytes), out.length);
  }

  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  VTermPos CursorPosition() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &position);
    return position;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Empty when the emulated screen shows `image` in its top-left corner with the colours the
  // writer promises, and blanks beyond it; otherwise the first difference.
  std::string Compare(const Image& image) const {
    // The loops run over the terminal's cells, not the image's. On a smaller terminal the part of
    // the image that does not fit is therefore not compared, and on a larger one the cells beyond
    // need a blank glyph but may have any colour.
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < columns_; ++column) {
        const VTermScreenCell cell = Cell(row, column);
        const std::string where = "cell " + std::to_string(row) + "," + std::to_string(column);
        if (row >= kRows || column >= kColumns) {
          if (cell.chars[0] != 0 && cell.chars[0] != ' ') return where + " beyond is not blank";
          continue;
        }
        const uint8_t code = image[CellOffset(row, column)];
        const uint8_t attribute = image[CellOffset(row, column) + 1];
        // libvterm gives 0 for a cell that was erased and not written since, which looks the same
        // as a written space.
        const uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        if (glyph != Cp437::ToUnicode(code)) {
          return where + ": code " + std::to_string(code) + " shows U+" + std::to_string(glyph);
        }
        // Attribute 0x9C, for example, takes entry 4 of the colour table plus 8 for the bright bit
        // as foreground, entry 1 as background, and blinks because bit 7 is set.
        const int foreground = ScreenWriter::kAnsiColour[attribute & 7] + ((attribute & 8) ? 8 : 0);
        const int background = ScreenWriter::kAnsiColour[(attribute >> 4) & 7];
        // A default colour fails even if it happens to look right here, since every terminal
        // chooses its own defaults. The writer has to name a palette colour for each cell.
        if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ||
            cell.fg.indexed.idx != foreground) {
          return where + ": foreground of attribute " + std::to_string(attribute);
        }
        if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ||
            cell.bg.indexed.idx != background) {
          return where + ": background of attribute " + std::to_string(attribute);
        }
        if (cell.attrs.blink != ((attribute & 0x80) != 0)) return where + ": blink";
        // Bright colours must come from the palette entries 8 to 15. Bold would change the
        // typeface or the colour depending on the terminal.
        if (cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline) {
          return where + ": an attribute the PC does not have";
        }
      }
    }
    return "";
  }

 private:
  // libvterm calls this as a plain C function, so it is static and finds its Emulator through the
  // user pointer given with the callbacks.
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    Emulator* self = static_cast<Emulator*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }

  int rows_, columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;  // 0: never set
};

// Shared by the tests, so whoever renders into it clears it first; otherwise the bytes of an
// earlier frame could be counted with the new ones.
OutputBuffer g_out;

// Renders and feeds the output to the emulator; returns the bytes sent.
std::string Present(Emulator& emulator, const Image& image, const ScreenWriter::Cursor& cursor) {
  Output::Clear(g_out);
  ScreenWriter::Render(image.data(), cursor, g_out);
  emulator.Feed(g_out);
  return std::string(reinterpret_cast<const char*>(g_out.bytes), g_out.length);
}

// The glyphs go out as text and every other byte is part of an escape sequence.
void ExpectNoRawControlBytes(const std::string& bytes) {
  // The cast matters where char is signed: the UTF-8 bytes from 0x80 up would be negative and fail
  // the comparison with 0x20.
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    ASSERT_TRUE(byte >= 0x20 || byte == 0x1B) << "raw control byte " << int{byte};
    ASSERT_NE(byte, 0x7F);
  }
}

// How many colour settings (SGR sequences) the bytes hold.
size_t CountSgr(const std::string& bytes) {
  static const std::regex kSgr("\x1b\\[[0-9;]*m");
  // The distance from the first match to the end iterator is the number of matches. One sequence
  // with several parameters, such as 0;37;40, counts once.
  return static_cast<size_t>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), kSgr),
                                           std::sregex_iterator()));
}

class ScreenWriterTest : public testing::Test {
 protected:
  void StartOn(Emulator& emulator, bool utf8 = true) {
    ScreenWriter::Start(utf8, ScreenWriter::kDecscusr, static_cast<uint16_t>(emulator.rows()),
                        static_cast<uint16_t>(emulator.columns()), 0);
  }
};

TEST_F(ScreenWriterTest, EveryCharacterInEveryAttributeShowsAsThePcDrawsIt) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  // All 256 characters in all 256 attributes: 65536 cells, 33 screens of 2000.
  for (int screen = 0; screen < 33; ++screen) {
    // Cell 300 overall holds code 44 in attribute 1. The 33 screens have 66000 cells, so the last
    // 464 begin again with code 0 in attribute 0; the masks keep both values within a byte.
    Image image(4000);
    for (int cell = 0; cell < 2000; ++cell) {
      const int index = screen * 2000 + cell;
      image[CellOffset(0, cell)] = static_cast<uint8_t>(index & 0xFF);
      image[CellOffset(0, cell) + 1] = static_cast<uint8_t>((index >> 8) & 0xFF);
    }
    const std::string bytes = Present(emulator, image, CursorAt(0, 0));
    // The codes below 0x20 have glyphs on the PC, and this fails if one of them goes out as the
    // control byte itself.
    ExpectNoRawControlBytes(bytes);
    ASSERT_EQ(emulator.Compare(image), "") << "screen " << screen;
  }
}

TEST_F(ScreenWriterTest, RandomFramesKeepTheTerminalEqualToTheImageAndTheCursor) {
  // The fixed seed lets a failing frame come back on the next run.
  std::mt19937 random(20261220);
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  for (int frame = 0; frame < 300; ++frame) {
    // The image is carried from frame to frame, so an error in what the writer remembers adds up
    // until Compare finds it. Zero changes are possible, and then only the cursor can move.
    const int changes = static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const size_t cell = random() % 2000;
      image[2 * cell] = static_cast<uint8_t>(random());
      // Mostly the few attributes the program uses, sometimes any.
      constexpr uint8_t kUsed[] = {0x07, 0x04, 0x08, 0x09, 0x0B, 0x0C, 0x0F, 0x1F};
      image[2 * cell + 1] =
          random() % 4 == 0 ? static_cast<uint8_t>(random()) : kUsed[random() % 8];
    }
    ScreenWriter::Cursor cursor =
        CursorAt(static_cast<uint8_t>(random() % 25), static_cast<uint8_t>(random() % 80));
    // About one frame in five hides the cursor, so hiding and showing get mixed with moves and
    // changed cells.
    if (random() % 5 == 0) cursor.start_line |= 0x20;
    Present(emulator, image, cursor);
    ASSERT_EQ(emulator.Compare(image), "") << "frame " << frame;
    const bool visible = (cursor.start_line & 0x20) == 0;
    ASSERT_EQ(emulator.cursor_visible(), visible) << "frame " << frame;
    // Where a hidden cursor stands makes no difference on the screen, so its place is not
    // compared.
    if (visible) {
      ASSERT_EQ(emulator.CursorPosition().row, cursor.row) << "frame " << frame;
      ASSERT_EQ(emulator.CursorPosition().col, cursor.column) << "frame " << frame;
    }
  }
}

TEST_F(ScreenWriterTest, OnlyChangesAreSentAndColoursOnlyWhenTheyChange) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  const std::string first = Present(emulator, image, CursorAt(0, 0));
  // A blank screen: one colour setting for all 2000 cells.
  EXPECT_EQ(CountSgr(first), 2u) << "the clearing colours, then the cells' colours";
  // At one byte for each of the 2000 blanks, fewer than 200 bytes remain for clearing, colours and
  // the moves between 25 rows.
  EXPECT_LT(first.size(), 2200u);

  EXPECT_EQ(Present(emulator, image, CursorAt(0, 0)), "") << "nothing changed, nothing sent";

  // Terminal positions count from 1, so row 4, column 12 is sent as 5;13. Equality also proves
  // that no cell or colour goes along with the move.
  const std::string moved = Present(emulator, image, CursorAt(4, 12));
  EXPECT_EQ(moved, "\x1b[5;13H");

  Put(image, 4, 12, "7", 0x1F);
  const std::string one_cell = Present(emulator, image, CursorAt(4, 13));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_LE(one_cell.size(), 30u);

  // A row of text in one colour: one colour change, one cursor move.
  Put(image, 0, 24, "Blastmoor v1.0 - SaveGame Editor", 0x0C);
  // The title has 32 characters. The other 40 bytes are for the way to row 0, the colour and the
  // way back to the cursor's place.
  const std::string title = Present(emulator, image, CursorAt(4, 13));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_EQ(CountSgr(title), 1u);
  EXPECT_LE(title.size(), 32u + 40u);
}

TEST_F(ScreenWriterTest, ALargerTerminalShowsTheScreenTopLeftAndBlankBeyond) {
  Emulator emulator(30, 100);
  StartOn(emulator);
  Image image = BlankImage(0x1F);
  // The 11 characters end in column 79 of row 24, the image's last cell, where a wrap or an
  // overrun would show in the cells beyond.
  Put(image, 24, 69, "lower right", 0x0C);
  Present(emulator, image, CursorAt(24, 79));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_EQ(emulator.CursorPosition().row, 24);
  EXPECT_EQ(emulator.CursorPosition().col, 79);
}

TEST_F(ScreenWriterTest, ASmallerTerminalShowsWhatFitsAndHidesACursorOutside) {
  Emulator emulator(24, 60);
  StartOn(emulator);
  Image image = BlankImage();
  // Of the 20 characters from column 50, the first ten fit in 60 columns. Row 24 lies wholly
  // outside a terminal of 24 rows.
  Put(image, 23, 50, "0123456789abcdefghij", 0x0F);
  Put(image, 24, 0, "the last row", 0x0F);
  Present(emulator, image, CursorAt(23, 55));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_TRUE(emulator.cursor_visible());
  Present(emulator, image, CursorAt(24, 3));
  EXPECT_FALSE(emulator.cursor_visible());
  Present(emulator, image, CursorAt(10, 70));
  EXPECT_FALSE(emulator.cursor_visible());
  // Column 59 is the last one that fits, so the cursor has to come back after being hidden.
  Present(emulator, image, CursorAt(10, 59));
  EXPECT_TRUE(emulator.cursor_visible());
}

TEST_F(ScreenWriterTest, AResizeRepaintsEverything) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  Put(image, 3, 3, "kept", 0x0B);
  Present(emulator, image, CursorAt(0, 0));
  emulator.Feed("\x1b[2J");  // whatever the terminal did with its contents on the resize
  // The image is the same in both frames, so without this call the writer would send nothing and
  // the cleared screen would stay empty. The size is unchanged too: the call alone has to cause
  // the repaint.
  ScreenWriter::Resize(kRows, kColumns);
  Present(emulator, image, CursorAt(0, 0));
  EXPECT_EQ(emulator.Compare(image), "");
}

TEST_F(ScreenWriterTest, TheCursorShapeIsLeftAloneUntilTheProgramSetsOne) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  std::string bytes = Present(emulator, image, CursorAt(1, 1));
  Put(image, 1, 1, "x", 7);
  bytes += Present(emulator, image, ScreenWriter::Cursor{1, 2, 0x26, 7, false});
  bytes += Present(emulator, image, CursorAt(1, 1));
  EXPECT_EQ(bytes.find(" q"), std::string::npos);
  EXPECT_EQ(emulator.cursor_shape(), 0);

  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 0, 7, true}), "\x1b[1 q");
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7, true}), "\x1b[3 q");
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // Hiding keeps the shape: only the visibility changes.
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 0x26, 7, true}), "\x1b[?25l");
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7, true}), "\x1b[?25h");
  // Back to the start-up lines after a block (Ins twice): the underline they stand for, not
  // the terminal's own shape, which is often a block; a repaint keeps it so.
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 0, 7, true}), "\x1b[1 q");
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7, false}), "\x1b[3 q");
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // Makes the writer forget what the terminal shows, the shape included. The frame then carries
  // the whole screen, so the shape is searched for in it instead of compared with all of it.
  ScreenWriter::RepaintAll();
  emulator.Feed("\x1b[0 q");  // the terminal's own shape again, as after a stop
  EXPECT_NE(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7, false}).find("\x1b[3 q"),
            std::string::npos);
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST_F(ScreenWriterTest, TheLinuxConsoleGetsItsOwnCursorShapes) {
  ScreenWriter::Start(true, ScreenWriter::kLinuxConsole, kRows, kColumns, 0);
  Image image = BlankImage();
  Output::Clear(g_out);
  ScreenWriter::Render(image.data(), CursorAt(0, 0), g_out);
  EXPECT_FALSE(
      std::regex_search(std::string(reinterpret_cast<const char*>(g_out.bytes), g_out.length),
                        std::regex("\x1b\\[\\?[0-9]+c")))
      << "the console's own shape is touched before the program sets one";
  struct Case {
    uint8_t start, end;
    bool shape_set;
    const char* sequence;
  };
  // The order counts: each case differs in shape from the one before, because an unchanged shape
  // sends nothing. The block stands a second time so that the last case is a real change back to
  // the underline.
  const Case cases[] = {
      {0, 7, true, "\x1b[?6c"},  {6, 7, true, "\x1b[?2c"}, {4, 7, true, "\x1b[?4c"},
      {0, 7, true, "\x1b[?6c"},  // then the start-up lines again: the underline
      {6, 7, false, "\x1b[?2c"},
  };
  for (const Case& c : cases) {
    Output::Clear(g_out);
    ScreenWriter::Render(image.data(), ScreenWriter::Cursor{0, 0, c.start, c.end, c.shape_set},
                         g_out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_out.bytes), g_out.length), c.sequence);
  }
}

TEST_F(ScreenWriterTest, WithoutUtf8EveryCellIsOnePrintableAsciiByte) {
  ScreenWriter::Start(false, ScreenWriter::kDecscusr, kRows, kColumns, 0);
  Image image(4000);
  for (int cell = 0; cell < 2000; ++cell) {
    // The cast repeats the codes 0 to 255 through the screen, so each of them is rendered at least
    // seven times.
    image[CellOffset(0, cell)] = static_cast<uint8_t>(cell);
    image[CellOffset(0, cell) + 1] = 7;
  }
  Output::Clear(g_out);
  ScreenWriter::Render(image.data(), CursorAt(0, 0), g_out);
  const std::string bytes(reinterpret_cast<const char*>(g_out.bytes), g_out.length);
  ExpectNoRawControlBytes(bytes);
  for (const char ch : bytes) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
  Emulator emulator(kRows, kColumns);
  emulator.Feed(bytes);
  // The shaded block of the numeric field's fill shows as #, the box lines as + - |.
  EXPECT_EQ(emulator.Cell(177 / 80, 177 % 80).chars[0],
            static_cast<uint32_t>(Cp437::AsciiSubstitute(177)));
  EXPECT_EQ(Cp437::AsciiSubstitute(177), '#');
  EXPECT_EQ(Cp437::AsciiSubstitute(196), '-');
  EXPECT_EQ(Cp437::AsciiSubstitute(179), '|');
  EXPECT_EQ(Cp437::AsciiSubstitute(0), ' ');
}

TEST(Cp437Test, EveryCodeHasOneGlyphAndTypedGlyphsMapBack) {
  // Starts at 1 because codes 0 and 32 both show a space, which maps back to 32. That every other
  // code returns to itself also proves that no two of them share a glyph.
  for (int code = 1; code < 256; ++code) {
    uint8_t back = 0;
    ASSERT_TRUE(Cp437::FromUnicode(Cp437::ToUnicode(static_cast<uint8_t>(code)), back));
    EXPECT_EQ(back, code);
  }
  EXPECT_EQ(Cp437::ToUnicode(0), ' ');
  EXPECT_EQ(Cp437::ToUnicode(177), 0x2592);
  EXPECT_EQ(Cp437::ToUnicode(24), 0x2191);
  uint8_t code = 0;
  // The euro sign is not in code page 437, so the lookup must report failure.
  EXPECT_FALSE(Cp437::FromUnicode(0x20AC, code));
}

// The box lines keep their direction and the shades and blocks fill the cell, whatever the
// code: the look-alike follows from the glyph the PC draws.
TEST(Cp437Test, TheAsciiLookAlikesFollowTheGlyphs) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const uint16_t glyph = Cp437::ToUnicode(static_cast<uint8_t>(code));
    const uint8_t substitute = Cp437::AsciiSubstitute(static_cast<uint8_t>(code));
    ASSERT_GE(substitute, 0x20);
    ASSERT_LT(substitute, 0x7F);
    if (glyph < 0x7F) {
      EXPECT_EQ(substitute, glyph);
    } else if (glyph == 0x2500 || glyph == 0x2550) {  // single and double horizontal
      EXPECT_EQ(substitute, '-');
    } else if (glyph == 0x2502 || glyph == 0x2551) {  // single and double vertical
      EXPECT_EQ(substitute, '|');
    } else if (glyph >= 0x2500 && glyph < 0x2580) {  // corners, tees and crossings
      EXPECT_EQ(substitute, '+');
    } else if ((glyph >= 0x2580 && glyph < 0x25A0) || glyph == 0x25A0) {  // blocks, shades
      EXPECT_EQ(substitute, '#');
    }
  }
  // The letters and the last code fall into none of the branches above, which leave them with only
  // the range check, so their substitutes are named here.
  EXPECT_EQ(Cp437::AsciiSubstitute(0xCD), '-');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xCE), '+');
  EXPECT_EQ(Cp437::AsciiSubstitute(0x82), 'e');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xE1), 'B');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xFF), ' ');
}

}  // namespace
