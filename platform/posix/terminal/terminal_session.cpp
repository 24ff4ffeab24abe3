#include "platform/posix/terminal/terminal_session.h"

#include "platform/pc/pc_model.h"
#include "platform/posix/terminal/key_input.h"
#include "platform/posix/terminal/start_up_query.h"
#include "platform/posix/terminal/terminal_signals.h"
#include "platform/terminal_protocol/key_stream.h"
#include "platform/terminal_protocol/output_buffer.h"
#include "platform/terminal_protocol/screen_writer.h"

namespace TerminalSession {
namespace {

// Where the size cannot be asked, the PC's.
constexpr uint16_t kDefaultRows = 25;
constexpr uint16_t kDefaultColumns = 80;

OutputBuffer g_frame;
StartUpQuery::Result g_start_up;
bool g_active = false;
bool g_handling_signals = false;  // HandleSignals presents; its presents must not recurse

// The model's cursor as the terminal should show it.
ScreenWriter::Cursor PcCursor() {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  return ScreenWriter::Cursor{cursor.row, cursor.column, cursor.start_line, cursor.end_line,
                              PcModel::ShapeSet()};
}

void UpdateSize() {
  uint16_t rows = kDefaultRows, columns = kDefaultColumns;
  TerminalControl::QuerySize(rows, columns);
  ScreenWriter::Resize(rows, columns);
}

void ReenterAndRepaint() {
  TerminalControl::EnterProgramMode();
  ScreenWriter::RepaintAll();
  UpdateSize();
  Present();
}

}  // namespace

bool Start(const TerminalControl::Capabilities& capabilities) {
  // The exchange comes before the program's screen, whose way of leaving depends on it.
  if (!TerminalControl::EnterRawInput()) return false;
  StartUpQuery::Ask(g_start_up);
  TerminalControl::SetAlternateScreen(TerminalReplies::AlternateScreenOf(g_start_up.replies));
  KeyStream::AwaitReplies(g_start_up.replies);
  KeyInput::Take(g_start_up.typed, g_start_up.typed_length);
  if (!TerminalControl::EnterProgramMode()) return false;
  g_active = true;
  ScreenWriter::Start(capabilities.utf8, capabilities.cursor_style, kDefaultRows, kDefaultColumns,
                      PcModel::Border());
  UpdateSize();
  Present();
  return true;
}

void Present() {
  if (!g_active) return;
  // Signals that arrived while the program was drawing are answered frame by frame too.
  if (!g_handling_signals) HandleSignals();
  const ScreenWriter::Cursor cursor = PcCursor();
  if (cursor.shape_set) TerminalControl::NoteCursorShapeChanged();
  ScreenWriter::SetBorder(PcModel::Border());
  Output::Clear(g_frame);
  ScreenWriter::Render(PcModel::VisibleMemory(), cursor, g_frame);
  if (g_frame.length > 0) TerminalControl::WriteAll(g_frame.bytes, g_frame.length);
}

void Bell() {
  const uint8_t bell = 0x07;
  TerminalControl::WriteAll(&bell, 1);
}

void HandleSignals() {
  TerminalSignals::ClearWake();
  if (!g_active || g_handling_signals) return;
  g_handling_signals = true;
  if (TerminalSignals::TakeStop()) {
    TerminalControl::Restore();  // discards the unread input
    KeyStream::DiscardUnfinished();
    TerminalSignals::StopProcess();
    TerminalSignals::TakeContinue();
    ReenterAndRepaint();
  }
  if (TerminalSignals::TakeContinue()) ReenterAndRepaint();  // stopped by SIGSTOP
  if (TerminalSignals::TakeResize()) {
    UpdateSize();
    Present();
  }
  g_handling_signals = false;
}

void End() {
  if (!g_active) return;
  g_active = false;
  TerminalControl::Restore();
}

}  // namespace TerminalSession
