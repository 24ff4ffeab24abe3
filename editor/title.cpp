// The title screen.
#include "common/short_text.h"
#include "console/console_transcript.h"
#include "editor/editor.h"

namespace Editor {
namespace {
constexpr CellAttr kTitleAttribute = 12;  // light red on black
constexpr uint8_t kScreenMiddle = 40;
}  // namespace

void ShowTitle() {
  TextScreen::FillScreen(MainBuffer, kBlankAttribute);
  ClosingMessage = kTitle;
  ConsoleTranscript::ConsoleWriteLine(ClosingMessage);
  // Halving rounds down: a title of 21 characters starts at 40 - 10 = 30 and ends at 50. Past 81
  // characters the difference would be negative and wrap in the cast.
  const uint8_t column = static_cast<uint8_t>(kScreenMiddle - ClosingMessage.length / 2);
  TextScreen::WriteText(MainBuffer, ClosingMessage, column, 0, kTitleAttribute, false);
  TextScreen::PresentScreen(MainBuffer);
}

}  // namespace Editor
