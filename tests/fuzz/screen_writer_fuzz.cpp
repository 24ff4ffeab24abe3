// The screen writer on random pairs of images, terminal sizes, UTF-8 on or off, the sixteen
// colours or direct colour, a terminal that erases in colour or one that does not, a border
// and a resize between the images: its output for the first image and then the second is
// played into libvterm, which must show the second image, glyphs and colours, in the part of
// the terminal it fits, and the border's colour beyond it.
//
// Input: rows (1-40), columns (1-100), flags (bit 0 UTF-8, bit 1 the cursor shown, bit 2
// direct colour, bit 3 no erase in colour, bit 4 a resize before the second image, bits 5-7
// the border), the cursor's row and column, then up to 8,000 bytes: the two images, each
// byte pair one cell (character, attribute), the rest of a short input taken as blank cells.
//
// Without erase in colour, no erase may go out while a background is set (the terminal
// would erase in its default colours instead).
#include <stddef.h>
#include <stdint.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/shared/pc/cp437.h"
#include "platform/shared/terminal_protocol/output_buffer.h"
#include "platform/shared/terminal_protocol/screen_writer.h"
#include "tests/platform/shared/terminal_protocol/erase_colours.h"

namespace {

constexpr int kImageRows = 25;
constexpr int kImageColumns = 80;
constexpr size_t kImageBytes = 2 * kImageRows * kImageColumns;

OutputBuffer g_out;

std::vector<uint8_t> ImageFrom(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(kImageBytes);
  for (size_t i = 0; i < kImageBytes; i += 2) {
    image[i] = i < size ? data[i] : 0;
    image[i + 1] = i + 1 < size ? data[i + 1] : 7;
  }
  return image;
}

// Plays the output into the terminal; the output as text.
std::string Feed(VTerm* terminal) {
  vterm_input_write(terminal, reinterpret_cast<const char*>(g_out.bytes), g_out.length);
  std::string text(reinterpret_cast<const char*>(g_out.bytes), g_out.length);
  Output::Clear(g_out);
  return text;
}

// PC colour `colour` in 24 bits, as its colour text modes show it (brown's green halved).
uint8_t Component(int colour, int bit) {
  if (colour == 6 && bit == 2) return 0x55;
  return static_cast<uint8_t>(((colour & bit) != 0 ? 0xAA : 0) + ((colour & 8) != 0 ? 0x55 : 0));
}

// Whether `shown` is PC colour `colour`: its ANSI number, or its 24 bits.
bool IsColour(const VTermColor& shown, int colour, bool direct) {
  if (direct) {
    return VTERM_COLOR_IS_RGB(&shown) && shown.rgb.red == Component(colour, 4) &&
           shown.rgb.green == Component(colour, 2) && shown.rgb.blue == Component(colour, 1);
  }
  const int ansi = ScreenWriter::kAnsiColour[colour & 7] + ((colour & 8) != 0 ? 8 : 0);
  return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == ansi;
}

[[noreturn]] void Fail(const char* what, int row, int column) {
  std::fprintf(stderr, "screen writer: %s at row %d, column %d\n", what, row, column);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int first_rows = 1 + data[0] % 40;
  const int first_columns = 1 + data[1] % 100;
  const bool utf8 = (data[2] & 1) != 0;
  const bool direct = (data[2] & 4) != 0;
  const bool erases_in_colour = (data[2] & 8) == 0;
  const bool resized = (data[2] & 16) != 0;
  const uint8_t border = static_cast<uint8_t>(data[2] >> 5);
  const int rows = resized ? 1 + (data[0] * 7 + data[3]) % 40 : first_rows;
  const int columns = resized ? 1 + (data[1] * 13 + data[4]) % 100 : first_columns;
  const ScreenWriter::Cursor cursor{static_cast<uint8_t>(data[3] % 30),
                                    static_cast<uint8_t>(data[4] % 90),
                                    static_cast<uint8_t>((data[2] & 2) != 0 ? 6 : 0x26), 7};
  data += 5;
  size -= 5;
  const size_t first_size = size < kImageBytes ? size / 2 : kImageBytes;
  const std::vector<uint8_t> first = ImageFrom(data, first_size);
  const std::vector<uint8_t> second = ImageFrom(data + first_size, size - first_size);

  VTerm* terminal = vterm_new(first_rows, first_columns);
  vterm_set_utf8(terminal, utf8 ? 1 : 0);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_reset(screen, 1);
  vterm_input_write(terminal, "\x1b[?7l", 5);  // the program turns autowrap off first
  ScreenWriter::Start(utf8, ScreenWriter::kDecscusr, static_cast<uint16_t>(first_rows),
                      static_cast<uint16_t>(first_columns), border);
  ScreenWriter::SetBackgroundErase(erases_in_colour);
  ScreenWriter::SetDirectColour(direct);
  ScreenWriter::Render(first.data(), cursor, g_out);
  std::string output = Feed(terminal);
  if (resized) {
    vterm_set_size(terminal, rows, columns);
    ScreenWriter::Resize(static_cast<uint16_t>(rows), static_cast<uint16_t>(columns));
  }
  ScreenWriter::Render(second.data(), cursor, g_out);
  output += Feed(terminal);
  if (!erases_in_colour && !EraseColours::ErasedInColour(output).empty()) {
    Fail("an erase in colour", 0, 0);
  }

  for (int row = 0; row < rows && row < kImageRows; ++row) {
    for (int column = 0; column < columns && column < kImageColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      const size_t offset = 2 * static_cast<size_t>(row * kImageColumns + column);
      const uint8_t code = second[offset];
      const uint8_t attribute = second[offset + 1];
      const uint32_t shown = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      const uint32_t wanted = utf8 ? Cp437::ToUnicode(code) : Cp437::AsciiSubstitute(code);
      if (shown != (wanted == 0 ? ' ' : wanted)) Fail("another glyph", row, column);
      if (!IsColour(cell.fg, attribute & 15, direct)) Fail("another foreground", row, column);
      if (!IsColour(cell.bg, (attribute >> 4) & 7, direct)) Fail("another background", row, column);
      if (cell.attrs.blink != ((attribute & 0x80) != 0)) Fail("another blink", row, column);
    }
  }
  // Beyond the screen, the border's colour (its background: colours 0-7).
  for (int row = 0; row < rows; ++row) {
    for (int column = row < kImageRows ? kImageColumns : 0; column < columns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      if (!IsColour(cell.bg, border & 7, direct)) Fail("another colour beyond", row, column);
    }
  }
  vterm_free(terminal);
  return 0;
}
