// The screen writer on random pairs of images, terminal sizes and UTF-8 on or off: its output
// for the first image and then the second is played into libvterm, which must show the
// second image, glyphs and colours, in the part of the terminal it fits.
//
// Input: rows (1-40), columns (1-100), flags (bit 0 UTF-8, bit 1 the cursor shown), the
// cursor's row and column, then up to 8,000 bytes: the two images, each byte pair one cell
// (character, attribute), the rest of a short input taken as blank cells.
#include <stddef.h>
#include <stdint.h>
#include <vterm.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/shared/pc/cp437.h"
#include "platform/shared/terminal_protocol/output_buffer.h"
#include "platform/shared/terminal_protocol/screen_writer.h"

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

void Feed(VTerm* terminal) {
  vterm_input_write(terminal, reinterpret_cast<const char*>(g_out.bytes), g_out.length);
  Output::Clear(g_out);
}

[[noreturn]] void Fail(const char* what, int row, int column) {
  std::fprintf(stderr, "screen writer: %s at row %d, column %d\n", what, row, column);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int rows = 1 + data[0] % 40;
  const int columns = 1 + data[1] % 100;
  const bool utf8 = (data[2] & 1) != 0;
  const ScreenWriter::Cursor cursor{static_cast<uint8_t>(data[3] % 30),
                                    static_cast<uint8_t>(data[4] % 90),
                                    static_cast<uint8_t>((data[2] & 2) != 0 ? 6 : 0x26), 7};
  data += 5;
  size -= 5;
  const size_t first_size = size < kImageBytes ? size / 2 : kImageBytes;
  const std::vector<uint8_t> first = ImageFrom(data, first_size);
  const std::vector<uint8_t> second = ImageFrom(data + first_size, size - first_size);

  VTerm* terminal = vterm_new(rows, columns);
  vterm_set_utf8(terminal, utf8 ? 1 : 0);
  VTermScreen* screen = vterm_obtain_screen(terminal);
  vterm_screen_reset(screen, 1);
  vterm_input_write(terminal, "\x1b[?7l", 5);  // the program turns autowrap off first
  ScreenWriter::Start(utf8, ScreenWriter::kDecscusr, static_cast<uint16_t>(rows),
                      static_cast<uint16_t>(columns), 0);
  ScreenWriter::Render(first.data(), cursor, g_out);
  Feed(terminal);
  ScreenWriter::Render(second.data(), cursor, g_out);
  Feed(terminal);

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
      const int foreground = ScreenWriter::kAnsiColour[attribute & 7] + ((attribute & 8) ? 8 : 0);
      const int background = ScreenWriter::kAnsiColour[(attribute >> 4) & 7];
      if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx != foreground) {
        Fail("another foreground", row, column);
      }
      if (!VTERM_COLOR_IS_INDEXED(&cell.bg) || cell.bg.indexed.idx != background) {
        Fail("another background", row, column);
      }
      if (cell.attrs.blink != ((attribute & 0x80) != 0)) Fail("another blink", row, column);
    }
  }
  vterm_free(terminal);
  return 0;
}
