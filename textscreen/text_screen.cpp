/*
 * Keeps 80x25 screen images in memory and copies them to and from display memory. AllocScreen
 * picks the video segment and row count that later captures, presents and fills rely on, so it has
 * to run before them. InitTextScreen decides whether PresentScreen brackets its copy with pointer
 * calls. Drawing changes only the image, and nothing shows until it is presented.
 */
#include "textscreen/text_screen.h"

#include "common/runtime_error.h"
#include "platform/platform.h"

namespace TextScreen {
namespace {

uint16_t g_video_segment = 0;
uint8_t g_screen_rows = 0;
bool g_mouse_present = false;
// Shared by all WriteNumber calls; each one overwrites it.
ShortText g_number_text;  // WriteNumber's decimal text

constexpr uint16_t kImageBytes = Platform::kScreenBytes;
constexpr uint16_t kHeapOverflow = 203;
constexpr CodeLocation kAllocScreenSite{CodeModule::kTextScreen, 0x0001};

// The column count that cell offsets follow: the low byte of the BIOS word, read afresh.
uint8_t DisplayColumns() { return static_cast<uint8_t>(Platform::BiosColumnCount() & 0xFF); }

// Stores one cell when it lies inside the image; offsets that a column count other than 80
// pushes past the end are dropped.
void PutCell(ScreenBuffer image, uint16_t offset, uint8_t ch, CellAttr attribute) {
  // The last cell starts at 3998, so both of its bytes still fit.
  if (offset > kImageBytes - 2) return;
  image->bytes[offset] = ch;
  image->bytes[offset + 1] = attribute;
}

}  // namespace

void AllocScreen(ScreenBuffer& buffer) {
  g_video_segment =
      Platform::BiosVideoMode() == 7 ? Platform::kMonochromeSegment : Platform::kColourSegment;
  g_screen_rows = kRows;
  uint8_t* memory = Platform::AllocateScreenImage();
  // The stop does not return, so buffer is assigned only when memory was supplied.
  if (memory == nullptr) StopWithRuntimeError(kHeapOverflow, kAllocScreenSite);
  buffer = reinterpret_cast<ScreenBuffer>(memory);
  Platform::ReadDisplayMemory(g_video_segment, buffer->bytes);
}

CellAttr MakeAttr(uint8_t foreground, uint8_t background) {
  return static_cast<CellAttr>(foreground + 16 * background);
}

uint16_t CellOffset(uint8_t x, uint8_t y) {
  // The cast keeps the low 16 bits; large rows combined with a large column count can wrap.
  return static_cast<uint16_t>(2 * x + 2 * y * DisplayColumns());
}

void FillScreen(ScreenBuffer image, CellAttr attribute) {
  const uint8_t columns = DisplayColumns();
  // Before the first AllocScreen the row count is 0 and nothing is filled.
  for (uint8_t y = 0; y < g_screen_rows; ++y) {
    for (uint8_t x = 0; x < columns; ++x) PutCell(image, CellOffset(x, y), 0, attribute);
  }
}

void WriteText(ScreenBuffer image, const ShortText& text, uint8_t x, uint8_t y, CellAttr attribute,
               bool wrap) {
  for (uint8_t i = 0; i < text.length; ++i) {
    const unsigned column = unsigned{x} + i;
    if (!wrap && column > kLastColumn) return;
    // A wrapping text runs on in row-major order: the cell after (79, y) is (0, y + 1).
    const unsigned offset = 2u * column + CellOffset(0, y);
    // Tested before the cast to 16 bits, which could otherwise wrap a large offset back into the
    // image. Offsets grow with i, so no later character could fit either.
    if (offset > kImageBytes - 2u) return;
    PutCell(image, static_cast<uint16_t>(offset), text.chars[i], attribute);
  }
}

void WriteNumber(ScreenBuffer image, int32_t value, uint8_t x, uint8_t y, CellAttr attribute) {
  Text::FormatDecimal(value, g_number_text);
  WriteText(image, g_number_text, x, y, attribute, false);
}

void CaptureScreen(ScreenBuffer image) {
  Platform::ReadDisplayMemory(g_video_segment, image->bytes);
}

void PresentScreen(ScreenBuffer image) {
  // The pointer is hidden before the copy and shown after it, one show for each hide, so the
  // driver's counter ends where it began.
  if (g_mouse_present) MousePointer::MouseHide();
  Platform::WriteDisplayMemory(g_video_segment, image->bytes);
  if (g_mouse_present) MousePointer::MouseShow();
}

void InitTextScreen() {
  uint16_t buttons = 0;
  // Only the low byte of the driver's answer is tested: 0xFFFF gives true, 0 gives false.
  g_mouse_present = (MousePointer::MouseReset(buttons) & 0xFF) != 0;
  if (g_mouse_present) MousePointer::MouseShow();
}

uint16_t VideoSegment() { return g_video_segment; }
uint8_t ScreenRows() { return g_screen_rows; }
bool MousePresent() { return g_mouse_present; }

void ResetTextScreen() {
  g_video_segment = 0;
  g_screen_rows = 0;
  g_mouse_present = false;
  g_number_text = ShortText{};
}

}  // namespace TextScreen

namespace MousePointer {

uint16_t MouseReset(uint16_t& button_count) { return Platform::MouseDriverReset(button_count); }
void MouseShow() { Platform::MouseDriverShow(); }
void MouseHide() { Platform::MouseDriverHide(); }

}  // namespace MousePointer
