#include "platform/terminal/key_input.h"

#include <errno.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include "platform/terminal/terminal_control.h"
#include "platform/terminal/terminal_session.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal_protocol/key_stream.h"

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

void ReadInput() {
  uint8_t bytes[kReadBytes];
  const ssize_t count = read(TerminalControl::InputFd(), bytes, sizeof bytes);
  if (count > 0) {
    KeyStream::Feed(bytes, static_cast<size_t>(count), NowMs());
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
  const int input = TerminalControl::InputFd();
  const int wake = TerminalSignals::WakeFd();
  // Read however many keys wait, so that the break is seen behind any number of them.
  const int64_t wait_ms = Nearer(timeout_ms, KeyStream::MsUntilExpiry(NowMs()));

  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(wake, &readable);
  FD_SET(input, &readable);
  timeval timeout{};
  if (wait_ms >= 0) {
    timeout.tv_sec = static_cast<time_t>(wait_ms / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((wait_ms % 1000) * 1000);
  }
  const int highest = input > wake ? input : wake;
  const int ready =
      select(highest + 1, &readable, nullptr, nullptr, wait_ms >= 0 ? &timeout : nullptr);
  if (ready < 0) {
    if (errno != EINTR) g_input_ended = true;
    return;  // a signal: answered at the next pump
  }
  if (FD_ISSET(wake, &readable)) TerminalSession::HandleSignals();
  if (FD_ISSET(input, &readable)) {
    ReadInput();
  } else {
    KeyStream::Expire(NowMs());  // no byte waits now: a lone Esc may be the Esc key
  }
}

void Wait(uint32_t milliseconds) {
  const uint64_t end_ms = NowMs() + milliseconds;
  for (uint64_t now_ms = NowMs(); now_ms < end_ms && !BreakPending(); now_ms = NowMs()) {
    Pump(static_cast<int64_t>(end_ms - now_ms));
  }
}

bool BreakPending() {
  return TerminalSignals::BreakRequested() || KeyStream::BreakSeen() || g_input_ended;
}

}  // namespace KeyInput
