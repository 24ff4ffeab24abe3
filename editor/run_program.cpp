// The program's entry: module start-up in its fixed order, then the run sequence.
#include "console/console_transcript.h"
#include "datafile/data_file.h"
#include "editor/editor.h"
#include "numfield/num_field.h"
#include "platform/platform.h"
#include "textscreen/text_screen.h"

namespace Editor {
namespace {

constexpr uint8_t kColourText80 = 3;
constexpr uint8_t kMonochromeText = 7;
constexpr uint8_t kLastCgaTextMode = 3;

// A graphics mode (anything but 0 to 3 and 7) is replaced by 80x25 colour text.
void EnsureTextMode() {
  uint8_t mode = 0, columns = 0;
  Platform::VideoReadMode(mode, columns);
  if (mode != kMonochromeText && mode > kLastCgaTextMode) Platform::VideoSetMode(kColourText80);
}

}  // namespace

void RunProgram() {
  TextScreen::InitTextScreen();
  EnsureTextMode();
  Platform::ArmBreakKey();
  NumField::InitNumField();

  ConsoleTranscript::ConsoleStart(MainBuffer);
  ShowTitle();
  EditSettings();
  ConsoleTranscript::ConsoleFinish(ClosingMessage);
  Platform::EndProgram(0);
}

void ResetProgram() {
  TextScreen::ResetTextScreen();
  NumField::ResetNumField();
  ConsoleTranscript::ResetConsoleTranscript();
  DataFile::ResetDataFile();
  ClosingMessage = ShortText{};
  MainBuffer = nullptr;
}

}  // namespace Editor
