#include "platform/terminal/terminal_session.h"

#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/key_stream.h"
#include "platform/shared/terminal_protocol/output_buffer.h"
#include "platform/shared/terminal_protocol/screen_writer.h"
#include "platform/terminal/key_input.h"
#include "platform/terminal/start_up_query.h"
#include "platform/terminal/terminal_signals.h"

namespace TerminalSession {
namespace {

// Where the size cannot be asked, the PC's.
constexpr uint16_t kDefaultRows = 25;
constexpr uint16_t kDefaultColumns = 80;

OutputBuffer g_frame;
StartUpQuery::Result g_start_up;
TerminalControl::Capabilities g_capabilities{};
bool g_exchanging = false;  // the start-up questions went out, the answers are not yet read
bool g_active = false;
bool g_bell_pending = false;
bool g_handling_signals = false;  // HandleSignals presents; its presents must not recurse

// The model's cursor as the terminal should show it.
ScreenWriter::Cursor PcCursor() {
  const PcModel::Cursor& cursor = PcModel::CurrentCursor();
  return ScreenWriter::Cursor{cursor.row, cursor.column, cursor.start_line, cursor.end_line};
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
  // The exchange comes before the program's screen, whose way of leaving depends on it. The
  // terminal answers while the program starts (reads its save file, draws its first screen):
  // the answers are read at the first frame.
  if (!TerminalControl::EnterRawInput()) return false;
  g_capabilities = capabilities;
  StartUpQuery::Send(g_start_up);
  g_exchanging = true;
  return true;
}

void CompleteStart() {
  if (!g_exchanging) return;
  g_exchanging = false;
  StartUpQuery::Await(g_start_up);
  const TerminalReplies::Replies& replies = g_start_up.replies;
  TerminalControl::SetAlternateScreen(TerminalReplies::AlternateScreenOf(replies));
  // With the kitty keyboard protocol Esc is a sequence of its own and needs no wait.
  if (replies.kitty_flags_seen) {
    TerminalControl::UseKittyKeys();
    KeyStream::SetKittyKeys(true);
  }
  KeyStream::AwaitReplies(replies, static_cast<uint64_t>(g_start_up.asked_at_us / 1000));
  KeyInput::Take(g_start_up.typed, g_start_up.typed_length);
  if (replies.cursor_style_known) TerminalControl::SetFoundCursorStyle(replies.cursor_style);
  if (replies.cursor_colour_seen) {
    TerminalControl::SetFoundCursorColour(replies.cursor_colour, replies.cursor_colour_length);
  }
  TerminalControl::EnterProgramScreen();  // the input is raw since Start
  // The frames show the PC's cursor shape from the first: leaving puts the terminal's back.
  TerminalControl::NoteCursorShapeChanged();
  g_active = true;
  ScreenWriter::Start(g_capabilities.utf8, g_capabilities.cursor_style, kDefaultRows,
                      kDefaultColumns, PcModel::Border());
  ScreenWriter::SetBackgroundErase(!TerminalReplies::IsGnuScreen(replies));
  ScreenWriter::SetDirectColour(g_capabilities.direct_colour || replies.direct_colour);
  UpdateSize();
}

void Present() {
  CompleteStart();  // the first frame
  if (!g_active) return;
  // Signals that arrived while the program was drawing are answered frame by frame too.
  if (!g_handling_signals) HandleSignals();
  const ScreenWriter::Cursor cursor = PcCursor();
  ScreenWriter::SetBorder(PcModel::Border());
  Output::Clear(g_frame);
  ScreenWriter::Render(PcModel::VisibleMemory(), cursor, g_frame);
  if (g_bell_pending) {
    const uint8_t bell = 0x07;
    Output::AppendBytes(g_frame, &bell, 1);
    g_bell_pending = false;
  }
  if (g_frame.length > 0) KeyInput::WriteFrame(g_frame.bytes, g_frame.length);
}

void Bell() { g_bell_pending = true; }

void TakeLateAnswers() {
  // The cursor's style may come after the start-up wait, over a slow link: the end puts it
  // back all the same.
  const TerminalReplies::Replies& replies = KeyStream::RepliesSoFar();
  if (replies.cursor_style_known) TerminalControl::SetFoundCursorStyle(replies.cursor_style);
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
  const bool raw = g_active || g_exchanging;
  g_active = false;
  g_exchanging = false;
  if (raw) TerminalControl::Restore();  // before the screen is up: the settings, unread input
}

}  // namespace TerminalSession
