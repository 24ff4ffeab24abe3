#include "platform/shared/terminal_protocol/screen_writer.h"

#include <ctype.h>
#include <gtest/gtest.h>
#include <vterm.h>

#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shared/pc/cp437.h"
#include "tests/platform/shared/terminal_protocol/erase_colours.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

using Image = std::vector<uint8_t>;

// The index of the character byte of a cell in a screen image; its attribute follows.
size_t CellOffset(int row, int column) {
  return static_cast<size_t>(2 * (row * kColumns + column));
}

Image BlankImage(uint8_t attribute = 7) {
  Image image(4000);
  for (size_t i = 0; i < image.size(); i += 2) {
    image[i] = 0;
    image[i + 1] = attribute;
  }
  return image;
}

void Put(Image& image, int row, int column, const std::string& text, uint8_t attribute) {
  ASSERT_LE(static_cast<size_t>(column) + text.size(), static_cast<size_t>(kColumns)) << text;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t offset = CellOffset(row, column) + 2 * i;
    image[offset] = static_cast<uint8_t>(text[i]);
    image[offset + 1] = attribute;
  }
}

ScreenWriter::Cursor CursorAt(uint8_t row, uint8_t column) {
  return ScreenWriter::Cursor{row, column, 6, 7};
}

// The Linux console's one difference that matters to the colours: SGR 90-97 set the bold
// intensity as well, and it stays until SGR 22 or 0, so that 30-37 after them would show
// bright. libvterm and tmux do not keep it; this model follows every SGR of the output and
// remembers the first one after which the console would show another brightness than the
// colour asked for.
class LinuxConsoleIntensity {
 public:
  void Feed(const std::string& bytes) {
    for (size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
      size_t end = at + 2;
      while (end < bytes.size() &&
             (isdigit(static_cast<unsigned char>(bytes[end])) != 0 || bytes[end] == ';')) {
        ++end;
      }
      if (end >= bytes.size() || bytes[end] != 'm') continue;
      Apply(bytes.substr(at + 2, end - at - 2));
    }
  }
  const std::string& fault() const { return fault_; }

 private:
  void Apply(const std::string& parameters) {
    std::stringstream list(parameters.empty() ? "0" : parameters);
    std::string item;
    while (std::getline(list, item, ';')) {
      const int value = item.empty() ? 0 : std::stoi(item);
      if (value == 0 || value == 22) bold_ = false;
      if (value == 0 || value == 39) bright_colour_ = false;
      if (value == 1) bold_ = true;
      if (value >= 30 && value <= 37) bright_colour_ = false;
      if (value >= 90 && value <= 97) bright_colour_ = bold_ = true;
    }
    if (bold_ != bright_colour_ && fault_.empty()) {
      fault_ = "after SGR " + parameters + " the Linux console shows the foreground " +
               (bold_ ? "bright" : "dark");
    }
  }

  bool bold_ = false;
  bool bright_colour_ = false;
  std::string fault_;
};

// A terminal emulator that takes the writer's output, with what a test needs to know of it.
class Emulator {
 public:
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
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void Feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    linux_console_.Feed(bytes);
  }
  void Feed(const OutputBuffer& out) {
    Feed(std::string(reinterpret_cast<const char*>(out.bytes), out.length));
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
    if (!linux_console_.fault().empty()) return linux_console_.fault();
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
        const uint32_t glyph = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        if (glyph != Cp437::ToUnicode(code)) {
          return where + ": code " + std::to_string(code) + " shows U+" + std::to_string(glyph);
        }
        const int foreground = ScreenWriter::kAnsiColour[attribute & 7] + ((attribute & 8) ? 8 : 0);
        const int background = ScreenWriter::kAnsiColour[(attribute >> 4) & 7];
        if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ||
            cell.fg.indexed.idx != foreground) {
          return where + ": foreground of attribute " + std::to_string(attribute);
        }
        if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ||
            cell.bg.indexed.idx != background) {
          return where + ": background of attribute " + std::to_string(attribute);
        }
        if (cell.attrs.blink != ((attribute & 0x80) != 0)) return where + ": blink";
        if (cell.attrs.bold || cell.attrs.reverse || cell.attrs.underline) {
          return where + ": an attribute the PC does not have";
        }
      }
    }
    return "";
  }

 private:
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
  LinuxConsoleIntensity linux_console_;
};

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
  for (const char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    ASSERT_TRUE(byte >= 0x20 || byte == 0x1B) << "raw control byte " << int{byte};
    ASSERT_NE(byte, 0x7F);
  }
}

// How many colour settings (SGR sequences) the bytes hold.
size_t CountSgr(const std::string& bytes) {
  static const std::regex kSgr("\x1b\\[[0-9;]*m");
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
    Image image(4000);
    for (int cell = 0; cell < 2000; ++cell) {
      const int index = screen * 2000 + cell;
      image[CellOffset(0, cell)] = static_cast<uint8_t>(index & 0xFF);
      image[CellOffset(0, cell) + 1] = static_cast<uint8_t>((index >> 8) & 0xFF);
    }
    const std::string bytes = Present(emulator, image, CursorAt(0, 0));
    ExpectNoRawControlBytes(bytes);
    ASSERT_EQ(emulator.Compare(image), "") << "screen " << screen;
  }
}

// Random frames on terminals of every kind of size, with and without erasing in colour:
// changed cells in the program's few attributes or any, blank ends of rows and whole blank
// rows (which go out as EL), and cursors anywhere, hidden now and then.
TEST_F(ScreenWriterTest, RandomFramesKeepTheTerminalEqualToTheImageAndTheCursor) {
  struct Terminal {
    int rows, columns;
    bool background_erase;
    uint8_t border;
  };
  const Terminal terminals[] = {
      {kRows, kColumns, true, 0}, {kRows, kColumns, false, 0}, {30, 100, true, 0},
      {30, 100, true, 1},         {24, 60, true, 0},           {30, 100, false, 1},
  };
  static constexpr uint8_t kUsed[] = {0x07, 0x04, 0x08, 0x09, 0x0B, 0x0C, 0x0F, 0x1F};
  std::mt19937 random(20261220);
  for (const Terminal& terminal : terminals) {
    SCOPED_TRACE(std::to_string(terminal.rows) + "x" + std::to_string(terminal.columns) +
                 (terminal.background_erase ? " erasing in colour" : " erasing without") +
                 ", border " + std::to_string(terminal.border));
    Emulator emulator(terminal.rows, terminal.columns);
    ScreenWriter::Start(true, ScreenWriter::kDecscusr, static_cast<uint16_t>(terminal.rows),
                        static_cast<uint16_t>(terminal.columns), terminal.border);
    ScreenWriter::SetBackgroundErase(terminal.background_erase);
    Image image = BlankImage(random() % 2 == 0 ? 0x07 : 0x1F);
    const auto attribute = [&random] {
      return random() % 4 == 0 ? static_cast<uint8_t>(random()) : kUsed[random() % 8];
    };
    for (int frame = 0; frame < 300; ++frame) {
      const int changes = static_cast<int>(random() % 40);
      for (int i = 0; i < changes; ++i) {
        const size_t cell = random() % 2000;
        image[2 * cell] = static_cast<uint8_t>(random());
        image[2 * cell + 1] = attribute();
      }
      if (random() % 3 == 0) {  // a row blank from a column on, in one attribute
        const size_t row = random() % 25;
        const uint8_t blank_attribute = attribute();
        for (size_t column = random() % 80; column < 80; ++column) {
          image[2 * (row * 80 + column)] = random() % 2 == 0 ? 0 : ' ';
          image[2 * (row * 80 + column) + 1] = blank_attribute;
        }
      }
      ScreenWriter::Cursor cursor =
          CursorAt(static_cast<uint8_t>(random() % 25), static_cast<uint8_t>(random() % 80));
      if (random() % 5 == 0) cursor.start_line |= 0x20;
      const std::string output = Present(emulator, image, cursor);
      ASSERT_EQ(emulator.Compare(image), "") << "frame " << frame;
      // Without background erase an erase in colour would show the terminal's default.
      if (!terminal.background_erase) {
        ASSERT_EQ(EraseColours::ErasedInColour(output), "") << "frame " << frame;
      }
      const bool visible = (cursor.start_line & 0x20) == 0 && cursor.row < terminal.rows &&
                           cursor.column < terminal.columns;
      ASSERT_EQ(emulator.cursor_visible(), visible) << "frame " << frame;
      if (visible) {
        ASSERT_EQ(emulator.CursorPosition().row, cursor.row) << "frame " << frame;
        ASSERT_EQ(emulator.CursorPosition().col, cursor.column) << "frame " << frame;
      }
      // Beyond the screen the terminal keeps the border's colour, also below it.
      if (terminal.columns > kColumns) {
        const VTermScreenCell beyond = emulator.Cell(cursor.row, kColumns + 5);
        ASSERT_EQ(beyond.bg.indexed.idx, ScreenWriter::kAnsiColour[terminal.border & 7])
            << "frame " << frame;
        const VTermScreenCell below = emulator.Cell(terminal.rows - 1, cursor.column);
        ASSERT_EQ(below.bg.indexed.idx, ScreenWriter::kAnsiColour[terminal.border & 7])
            << "frame " << frame;
      }
    }
  }
}

TEST_F(ScreenWriterTest, OnlyChangesAreSentAndColoursOnlyWhenTheyChange) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  // A blank screen: erased in its colours, and not one cell written over it.
  EXPECT_EQ(Present(emulator, image, CursorAt(0, 0)),
            "\x1b[0;37;40m\x1b[2J\x1b[3 q\x1b[H\x1b[?25h");
  EXPECT_EQ(emulator.Compare(image), "");

  EXPECT_EQ(Present(emulator, image, CursorAt(0, 0)), "") << "nothing changed, nothing sent";

  const std::string moved = Present(emulator, image, CursorAt(4, 12));
  EXPECT_EQ(moved, "\x1b[5;13H");

  // A short drawing goes out as it is: the terminal shows it whole.
  Put(image, 8, 40, "7", 0x1F);
  EXPECT_EQ(Present(emulator, image, CursorAt(4, 13)), "\x1b[9;41H\x1b[97;44m7\x1b[5;14H");
  EXPECT_EQ(emulator.Compare(image), "");

  // A row of text in one colour: one colour change, one cursor move.
  Put(image, 0, 24, "Blastmoor v1.0 - SaveGame Editor", 0x0C);
  const std::string title = Present(emulator, image, CursorAt(4, 13));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_EQ(CountSgr(title), 1u);
  EXPECT_LE(title.size(), 12u + 8u + 10u + 32u + 8u);
}

// A drawing too long to reach the terminal in one read hides the cursor meanwhile, so that it
// is never seen on its way across the screen.
TEST_F(ScreenWriterTest, ALongDrawingHidesTheCursorMeanwhile) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  Present(emulator, image, CursorAt(3, 3));
  for (int row = 0; row < kRows; row += 2) Put(image, row, 0, "a line of the form", 0x1F);
  const std::string bytes = Present(emulator, image, CursorAt(3, 3));
  EXPECT_EQ(emulator.Compare(image), "");
  ASSERT_GT(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 6), "\x1b[?25l");
  EXPECT_EQ(bytes.substr(bytes.size() - 6), "\x1b[?25h");
  EXPECT_TRUE(emulator.cursor_visible());
}

// A first frame over the terminal it has erased: the erase takes the colours most of its
// blanks have, and only the cells that differ from that blank are written.
TEST_F(ScreenWriterTest, TheFirstFrameErasesInTheCommonestBlankAndWritesOnlyTheRest) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage(0x1F);
  Put(image, 0, 0, "Title", 0x0E);
  Put(image, 10, 5, "    ", 0x07);
  const std::string bytes = Present(emulator, image, CursorAt(2, 2));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_NE(bytes.find("\x1b[0;97;44m\x1b[2J"), std::string::npos) << bytes;
  EXPECT_LT(bytes.size(), 70u) << bytes;
}

// The cheapest cursor move from where the last frame left it, each from a fresh start.
TEST_F(ScreenWriterTest, TheCursorTakesTheCheapestMove) {
  struct Case {
    uint8_t from_row, from_column, to_row, to_column;
    const char* bytes;
  };
  const Case cases[] = {
      {4, 12, 4, 13, "\x1b[C"},
      {4, 12, 4, 20, "\x1b[8C"},
      {4, 13, 4, 12, "\b"},
      {4, 13, 4, 11, "\b\b"},
      {10, 50, 10, 10, "\x1b[40D"},
      {4, 13, 4, 0, "\r"},
      {4, 13, 5, 13, "\n"},
      {4, 13, 6, 0, "\n\n\r"},
      {4, 13, 3, 13, "\x1b[A"},
      {4, 13, 14, 13, "\x1b[10B"},
      {4, 13, 20, 40, "\x1b[21;41H"},
      {4, 13, 0, 0, "\x1b[H"},
      {20, 1, 5, 1, "\x1b[15A"},
      {9, 30, 10, 28, "\n\b\b"},
      // Far to the left near the start of the row: CR then CUF beats CUB.
      {10, 50, 10, 1, "\r\x1b[C"},
      {9, 70, 10, 1, "\n\r\x1b[C"},
  };
  for (const Case& c : cases) {
    Emulator emulator(kRows, kColumns);
    StartOn(emulator);
    const Image image = BlankImage();
    Present(emulator, image, CursorAt(c.from_row, c.from_column));
    EXPECT_EQ(Present(emulator, image, CursorAt(c.to_row, c.to_column)), c.bytes)
        << int{c.from_row} << "," << int{c.from_column} << " to " << int{c.to_row} << ","
        << int{c.to_column};
    EXPECT_EQ(emulator.CursorPosition().row, c.to_row);
    EXPECT_EQ(emulator.CursorPosition().col, c.to_column);
  }
}

// Typing at the end of a field: the digit alone, the cursor moved by writing it; Backspace:
// back, the fill, back. Neither hides the cursor.
TEST_F(ScreenWriterTest, TypingAtTheCursorSendsTheCellsAlone) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  Put(image, 9, 20, "12\xb1\xb1\xb1", 0x1F);
  Present(emulator, image, CursorAt(9, 22));
  Put(image, 9, 22, "3", 0x1F);
  EXPECT_EQ(Present(emulator, image, CursorAt(9, 23)), "3");
  Put(image, 9, 22, "\xb1", 0x1F);
  EXPECT_EQ(Present(emulator, image, CursorAt(9, 22)), "\b\xe2\x96\x92\b");
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_TRUE(emulator.cursor_visible());
  // A few unchanged cells in the same colours are written again rather than moved over.
  Put(image, 9, 20, "1234", 0x1F);
  Present(emulator, image, CursorAt(9, 20));
  Put(image, 9, 23, "9", 0x1F);
  EXPECT_EQ(Present(emulator, image, CursorAt(9, 20)), "1239\x1b[4D");
  EXPECT_EQ(emulator.Compare(image), "");
}

// A row whose end turns blank is erased with EL in the blank's colours; on a wider terminal
// only when that keeps the border's colour beyond the screen, and never on a terminal that
// erases without colours.
TEST_F(ScreenWriterTest, ABlankEndOfARowIsErased) {
  struct Case {
    int columns;
    bool background_erase;
    uint8_t blank_attribute;
    bool erased;
  };
  const Case cases[] = {
      {kColumns, true, 0x07, true}, {kColumns, true, 0x17, true},   {100, true, 0x07, true},
      {100, true, 0x17, false},     {kColumns, false, 0x07, false}, {kColumns, true, 0x87, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns, attribute " +
                 std::to_string(c.blank_attribute));
    Emulator emulator(kRows, c.columns);
    ScreenWriter::Start(true, ScreenWriter::kDecscusr, kRows, static_cast<uint16_t>(c.columns), 0);
    ScreenWriter::SetBackgroundErase(c.background_erase);
    Image image = BlankImage();
    Put(image, 12, 0, "Shield Level    12345678901234567890123456789", 0x0F);
    Present(emulator, image, CursorAt(0, 0));
    Put(image, 12, 6, std::string(74, ' '), c.blank_attribute);
    const std::string bytes = Present(emulator, image, CursorAt(0, 0));
    EXPECT_EQ(emulator.Compare(image), "");
    EXPECT_EQ(bytes.find("\x1b[K") != std::string::npos, c.erased) << bytes;
    if (c.erased) {
      EXPECT_LT(bytes.size(), 40u) << bytes;
    }
  }
}

TEST_F(ScreenWriterTest, ALargerTerminalShowsTheScreenTopLeftAndBlankBeyond) {
  Emulator emulator(30, 100);
  StartOn(emulator);
  Image image = BlankImage(0x1F);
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
  Put(image, 23, 50, "0123456789abcdefghij", 0x0F);
  Put(image, 24, 0, "the last row", 0x0F);
  Present(emulator, image, CursorAt(23, 55));
  EXPECT_EQ(emulator.Compare(image), "");
  EXPECT_TRUE(emulator.cursor_visible());
  Present(emulator, image, CursorAt(24, 3));
  EXPECT_FALSE(emulator.cursor_visible());
  Present(emulator, image, CursorAt(10, 70));
  EXPECT_FALSE(emulator.cursor_visible());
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
  ScreenWriter::Resize(kRows, kColumns);
  Present(emulator, image, CursorAt(0, 0));
  EXPECT_EQ(emulator.Compare(image), "");
}

// The scan lines show as the PC shows them from the first frame: the start-up lines (insert
// mode) an underline, not the terminal's own shape, which is often a block and would read as
// the overwrite mode; a block after Ins.
TEST_F(ScreenWriterTest, TheCursorShowsItsScanLinesFromTheFirstFrame) {
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  Image image = BlankImage();
  EXPECT_NE(Present(emulator, image, CursorAt(1, 1)).find("\x1b[3 q"), std::string::npos);
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  Put(image, 1, 1, "x", 7);
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 2, 0x26, 7}).find(" q"),
            std::string::npos);
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 0, 7}), "\x1b[1 q\b\x1b[?25h");
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7}), "\x1b[3 q");
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  // Hiding keeps the shape: only the visibility changes.
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 0x26, 7}), "\x1b[?25l");
  EXPECT_EQ(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7}), "\x1b[?25h");
  ScreenWriter::RepaintAll();
  emulator.Feed("\x1b[0 q");  // the terminal's own shape again, as after a stop
  EXPECT_NE(Present(emulator, image, ScreenWriter::Cursor{1, 1, 6, 7}).find("\x1b[3 q"),
            std::string::npos);
  EXPECT_EQ(emulator.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
}

TEST_F(ScreenWriterTest, TheLinuxConsoleGetsItsOwnCursorShapes) {
  ScreenWriter::Start(true, ScreenWriter::kLinuxConsole, kRows, kColumns, 0);
  Image image = BlankImage();
  struct Case {
    uint8_t start, end;
    const char* sequence;
  };
  const Case cases[] = {
      {0, 7, "\x1b[?6c"},
      {4, 7, "\x1b[?4c"},
      {6, 7, "\x1b[?2c"},
  };
  Output::Clear(g_out);
  ScreenWriter::Render(image.data(), CursorAt(0, 0), g_out);  // the first frame: the underline
  EXPECT_NE(std::string(reinterpret_cast<const char*>(g_out.bytes), g_out.length).find("\x1b[?2c"),
            std::string::npos);
  for (const Case& c : cases) {
    Output::Clear(g_out);
    ScreenWriter::Render(image.data(), ScreenWriter::Cursor{0, 0, c.start, c.end}, g_out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_out.bytes), g_out.length), c.sequence);
  }
}

// With direct colour every attribute shows in the PC's own colours, whatever the terminal's
// palette: the first frame and every frame of changes after it.
TEST_F(ScreenWriterTest, WithDirectColourEveryAttributeShowsThePcsOwnColours) {
  constexpr uint32_t kPcColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                       0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                       0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  const auto rgb = [](const VTermColor& colour) -> uint32_t {
    if (!VTERM_COLOR_IS_RGB(&colour)) return 0xFFFFFFFF;
    return (uint32_t{colour.rgb.red} << 16) | (uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  };
  Emulator emulator(kRows, kColumns);
  StartOn(emulator);
  ScreenWriter::SetDirectColour(true);
  Image image = BlankImage();
  for (int shift : {0, 1, 77}) {
    SCOPED_TRACE(shift);
    for (int cell = 0; cell < kRows * kColumns; ++cell) {
      image[CellOffset(0, cell)] = static_cast<uint8_t>('A' + cell % 26);
      image[CellOffset(0, cell) + 1] = static_cast<uint8_t>((cell + shift) % 256);
    }
    Present(emulator, image, CursorAt(0, 0));
    for (int cell = 0; cell < kRows * kColumns; ++cell) {
      const VTermScreenCell shown = emulator.Cell(cell / kColumns, cell % kColumns);
      const uint8_t attribute = image[CellOffset(0, cell) + 1];
      ASSERT_EQ(rgb(shown.fg), kPcColours[attribute & 15]) << "cell " << cell;
      ASSERT_EQ(rgb(shown.bg), kPcColours[(attribute >> 4) & 7]) << "cell " << cell;
      ASSERT_EQ(shown.attrs.blink, (attribute & 0x80) != 0) << "cell " << cell;
      ASSERT_FALSE(shown.attrs.bold) << "cell " << cell;
    }
  }
}

TEST_F(ScreenWriterTest, WithoutUtf8EveryCellIsOnePrintableAsciiByte) {
  ScreenWriter::Start(false, ScreenWriter::kDecscusr, kRows, kColumns, 0);
  Image image(4000);
  for (int cell = 0; cell < 2000; ++cell) {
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
  for (int code = 1; code < 256; ++code) {
    uint8_t back = 0;
    ASSERT_TRUE(Cp437::FromUnicode(Cp437::ToUnicode(static_cast<uint8_t>(code)), back));
    EXPECT_EQ(back, code);
  }
  EXPECT_EQ(Cp437::ToUnicode(0), ' ');
  EXPECT_EQ(Cp437::ToUnicode(177), 0x2592);
  EXPECT_EQ(Cp437::ToUnicode(24), 0x2191);
  uint8_t code = 0;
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
  EXPECT_EQ(Cp437::AsciiSubstitute(0xCD), '-');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xCE), '+');
  EXPECT_EQ(Cp437::AsciiSubstitute(0x82), 'e');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xE1), 'B');
  EXPECT_EQ(Cp437::AsciiSubstitute(0xFF), ' ');
}

}  // namespace
