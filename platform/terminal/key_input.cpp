#include "platform/terminal/key_input.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include "platform/shared/pc/pc_model.h"
#include "platform/shared/terminal_protocol/key_stream.h"
#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"

namespace KeyInput {
namespace {

constexpr size_t kReadBytes = 256;

bool g_input_ended = false;

uint64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

// The nearer of two timeouts, negative meaning none.
int64_t Nearer(int64_t a, int64_t b) {
  if (a < 0) return b;
  if (b < 0) return a;
  return a < b ? a : b;
}

// A timeout for poll: milliseconds as an int, negative meaning none.
int PollTimeout(int64_t timeout_ms) {
  if (timeout_ms < 0) return -1;
  return timeout_ms > INT_MAX ? INT_MAX : static_cast<int>(timeout_ms);
}

// What the wait found.
struct Ready {
  bool failed;  // the wait itself failed (not a signal)
  bool wake;    // a signal arrived
  bool input;   // bytes to read, or the input's end
};

// The one wait on the terminal: for input, a signal's wake-up and, with `for_output`, room
// for output (which only ends the wait), at most `timeout_ms` (negative: without limit).
// Any descriptor numbers, and also where poll cannot wait on a terminal (TerminalControl).
Ready WaitForTerminal(int64_t timeout_ms, bool for_output) {
  const int ready = TerminalControl::WaitReady(TerminalControl::InputFd(), POLLIN,
                                               TerminalSignals::WakeFd(), PollTimeout(timeout_ms),
                                               for_output ? TerminalControl::OutputFd() : -1);
  if (ready < 0) return Ready{errno != EINTR, false, false};
  return Ready{false, (ready & TerminalControl::kWakeReady) != 0,
               (ready & TerminalControl::kFdReady) != 0};
}

void ReadInput() {
  uint8_t bytes[kReadBytes];
  const ssize_t count = read(TerminalControl::InputFd(), bytes, sizeof bytes);
  if (count > 0) {
    KeyStream::Feed(bytes, static_cast<size_t>(count), NowMs());
    TerminalSession::TakeLateAnswers();
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    g_input_ended = true;  // end of input, or the terminal hung up
  }
}

}  // namespace

void Start(bool utf8, uint32_t escape_delay_ms) {
  KeyStream::Reset(utf8, escape_delay_ms);
  g_input_ended = false;
}

void Take(const uint8_t* bytes, size_t length) {
  if (length > KeyStream::Room()) length = KeyStream::Room();
  if (length > 0) KeyStream::Feed(bytes, length, NowMs());
}

void Pump(int64_t timeout_ms) {
  TerminalSession::HandleSignals();
  if (BreakPending()) return;
  // Read however many keys wait, so that the break is seen behind any number of them; never
  // block while a key can be read (a stop just now queued the Esc read before it).
  const int64_t wait_ms =
      PcModel::KeyWaiting() ? 0 : Nearer(timeout_ms, KeyStream::MsUntilExpiry(NowMs()));
  const Ready ready = WaitForTerminal(wait_ms, false);
  if (ready.failed) g_input_ended = true;
  if (ready.wake) TerminalSession::HandleSignals();
  if (ready.input) {
    ReadInput();
  } else {
    KeyStream::Expire(NowMs());  // no byte waits now: a lone Esc may be the Esc key
  }
}

void WriteFrame(const uint8_t* bytes, size_t length) {
  while (length > 0) {
    if (BreakPending()) {
      TerminalControl::WriteAll(bytes, length);  // gives up on a stalled terminal
      return;
    }
    const long written = TerminalControl::WriteWithoutWaiting(bytes, length);
    if (written < 0) return;  // the terminal is gone: the input ends too
    bytes += written;
    length -= static_cast<size_t>(written);
    if (length == 0) return;
    if (written > 0) continue;
    const Ready ready = WaitForTerminal(-1, true);
    if (ready.failed) return;
    // The signals are answered once the frame is out; the break signal ends the wait.
    if (ready.wake) TerminalSignals::ClearWake();
    if (ready.input) ReadInput();
  }
}

void Wait(uint32_t milliseconds) {
  const uint64_t end_ms = NowMs() + milliseconds;
  for (uint64_t now_ms = NowMs(); now_ms < end_ms && !BreakPending(); now_ms = NowMs()) {
    Pump(static_cast<int64_t>(end_ms - now_ms));
  }
}

bool BreakPending() {
  if (TerminalSignals::BreakRequested()) return true;
  if (!KeyStream::BreakSeen() && !g_input_ended) return false;
  TerminalSignals::RequestBreak();  // the writes give up on a stalled terminal from here on
  return true;
}

}  // namespace KeyInput
