// Linux: a virtual console sounds the PC speaker itself (KDMKTONE); other terminals ring.
#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/terminal/speaker.h"
#include "platform/terminal/terminal_session.h"

namespace Speaker {
namespace {

constexpr uint32_t kTimerHz = 1193182;  // the PC's timer clock, which the console counts in
// A tone stops by itself after this long, should ToneOff never come.
constexpr uint32_t kLongestToneMs = 1000;

int g_console_fd = -1;

}  // namespace

void Start(int fd) {
  char keyboard_type = 0;
  g_console_fd = ioctl(fd, KDGKBTYPE, &keyboard_type) == 0 ? fd : -1;
}

void ToneOn(uint16_t frequency_hz) {
  if (g_console_fd < 0) {
    TerminalSession::Bell();
    return;
  }
  const unsigned long tone = (kLongestToneMs << 16) | (kTimerHz / frequency_hz);
  if (ioctl(g_console_fd, KDMKTONE, tone) != 0) TerminalSession::Bell();
}

void ToneOff() {
  if (g_console_fd >= 0) ioctl(g_console_fd, KDMKTONE, 0UL);
}

}  // namespace Speaker
