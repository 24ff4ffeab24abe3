#include "platform/terminal/terminal_control.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/terminal/terminal_signals.h"

namespace TerminalControl {
namespace {

constexpr size_t kSequenceCapacity = 160;
// Once the break is pending: how long the terminal may take to make room for more output
// before it counts as stalled, and how much goes out in one write (a blocking write waits
// for room for all of it, which a stalled terminal never makes).
constexpr int kStalledAfterMs = 250;
// How long a wait for room goes without a look at the break, while the break is not pending.
constexpr int kBreakCheckMs = 100;
constexpr size_t kEndingWriteBytes = 256;
constexpr size_t kAlternateStates = TerminalReplies::kAlternateIgnored + 1;

// CSI > 1 u and CSI < u: push and pop the kitty keyboard protocol's "disambiguate escape
// codes". Its flags are kept per screen: pushed once the program's screen is entered, popped
// before it is left, first of all.
constexpr const char* kPushKittyFlags = "\x1b[>1u";
constexpr const char* kPopKittyFlags = "\x1b[<u";
// DECCKM and DECKPAM set and reset: terminfo's smkx and rmkx for xterm, st and most others.
constexpr const char* kKeypadApplication = "\x1b[?1h\x1b=";
constexpr const char* kKeypadNumeric = "\x1b[?1l\x1b>";
constexpr const char* kAutowrapOff = "\x1b[?7l";
// OSC 12: the cursor's colour. Most emulators draw a block cursor by swapping the cell's
// colours, and the field's fill (the shaded block) looks the same swapped: in a colour of its
// own (the PC's yellow, neither the field's white nor its blue) the cursor shows on it in both
// shapes. Set only where the terminal said which colour it had, which every restore puts
// back by name (OSC 112, the reset, is not known everywhere).
constexpr const char* kCursorColour = "\x1b]12;rgb:ff/ff/55\x1b\\";
constexpr const char* kCursorColourSet = "\x1b]12;";
constexpr const char* kStringEnd = "\x1b\\";
constexpr uint8_t kNoStyleFound = 0xFF;

struct Sequence {
  char bytes[kSequenceCapacity];
  size_t length;
};

struct State {
  int input_fd = -1;
  int output_fd = -1;
  int own_output_fd = -1;  // the non-blocking description opened for the output, or -1
  Capabilities capabilities{};
  termios saved{};
  bool saved_valid = false;
  // Index: what the terminal said of its alternate screen (TerminalReplies::AlternateScreen),
  // then: the kitty flags pushed (1) or not (0).
  Sequence enter[kAlternateStates][2]{};
  Sequence reassert{};  // the modes alone, for a screen that is up already
  uint8_t found_style = kNoStyleFound;
  char found_colour[TerminalReplies::kLongestColourName + 1]{};  // empty: none answered
  // Index: the set in use or being built (`restore_set` is in use: a style that comes later
  // is built into the other, so that a signal handler always finds one whole); as above; the
  // shape the program chose reset (1) or the terminal's left alone (0), the kitty flags
  // popped (1) or never pushed (0).
  Sequence restore[2][kAlternateStates][2][2]{};
  volatile sig_atomic_t restore_set = 0;
  volatile sig_atomic_t alternate = TerminalReplies::kAlternateUnknown;
  volatile sig_atomic_t screen_entered = 0;  // the program's screen is up: leaving restores it
  volatile sig_atomic_t shape_changed = 0;
  volatile sig_atomic_t kitty_keys = 0;
  volatile sig_atomic_t output_gone = 0;
};

State g_terminal;

// How the program's screen is kept apart from the shell's, by what the terminal said of its
// alternate screen. Not known, both are done: the alternate screen is cleared before it is
// left, which shows nothing where it works and clears the program's screen where it is
// ignored, so that the closing lines and the prompt come out right either way.
struct ScreenRow {
  bool enters_alternate;  // ESC [ ? 1049 h on entering, ESC [ ? 1049 l on leaving
  bool clears_at_end;     // ESC [ H ESC [ 2 J
};
constexpr ScreenRow kScreenRows[kAlternateStates] = {
    {true, true},   // kAlternateUnknown
    {true, false},  // kAlternateWorks
    {false, true},  // kAlternateIgnored
};

// The cursor's shape by terminal type, where it is not set with DECSCUSR (ESC [ n SP q).
struct TermRow {
  const char* prefix;
  ScreenWriter::CursorStyle cursor_style;
};
constexpr TermRow kTermRows[] = {
    {"linux", ScreenWriter::kLinuxConsole},
};

void Append(Sequence& sequence, const char* text) {
  const size_t length = strlen(text);
  if (sequence.length + length > kSequenceCapacity) return;
  memcpy(sequence.bytes + sequence.length, text, length);
  sequence.length += length;
}

// The cursor as the terminal had it: the style it answered, else its default.
void AppendShapeReset(Sequence& sequence, const Capabilities& capabilities) {
  if (capabilities.cursor_style == ScreenWriter::kLinuxConsole) {
    Append(sequence, "\x1b[?0c");
    return;
  }
  const uint8_t style = g_terminal.found_style == kNoStyleFound ? 0 : g_terminal.found_style;
  const char text[] = {'\x1b', '[', static_cast<char>('0' + style % 10), ' ', 'q', '\0'};
  Append(sequence, text);
}

void BuildSequences() {
  const Capabilities& capabilities = g_terminal.capabilities;
  const sig_atomic_t building = g_terminal.restore_set != 0 ? 0 : 1;
  // The Linux console knows no cursor colour (nor OSC 12): it keeps its own.
  const bool cursor_colour =
      capabilities.cursor_style == ScreenWriter::kDecscusr && g_terminal.found_colour[0] != '\0';
  g_terminal.reassert = Sequence{};
  Append(g_terminal.reassert, kAutowrapOff);
  Append(g_terminal.reassert, kKeypadApplication);
  for (size_t state = 0; state < kAlternateStates; ++state) {
    const ScreenRow& screen = kScreenRows[state];
    for (size_t kitty = 0; kitty < 2; ++kitty) {
      Sequence& enter = g_terminal.enter[state][kitty];
      enter = Sequence{};
      if (screen.enters_alternate) Append(enter, "\x1b[?1049h");
      Append(enter, kAutowrapOff);
      Append(enter, kKeypadApplication);
      if (kitty != 0) Append(enter, kPushKittyFlags);
      if (cursor_colour) Append(enter, kCursorColour);
      for (size_t shape = 0; shape < 2; ++shape) {
        Sequence& restore = g_terminal.restore[building][state][shape][kitty];
        restore = Sequence{};
        if (cursor_colour) {
          Append(restore, kCursorColourSet);
          Append(restore, g_terminal.found_colour);
          Append(restore, kStringEnd);
        }
        if (kitty != 0) Append(restore, kPopKittyFlags);
        Append(restore, "\x1b[0m");
        if (screen.clears_at_end) Append(restore, "\x1b[H\x1b[2J");
        Append(restore, "\x1b[?25h");
        if (shape != 0) AppendShapeReset(restore, capabilities);
        Append(restore, kKeypadNumeric);
        Append(restore, "\x1b[?7h");
        if (screen.enters_alternate) Append(restore, "\x1b[?1049l");
      }
    }
  }
  g_terminal.restore_set = building;  // whole: from here on a restore takes it
}

// poll answers POLLNVAL for a descriptor that is open when it cannot wait on its device:
// macOS's poll cannot wait on a terminal.
bool PollRefused(const pollfd& entry) {
  return (entry.revents & POLLNVAL) != 0 && fcntl(entry.fd, F_GETFD) != -1;
}

// select's sets hold descriptors below FD_SETSIZE only: a higher one is waited on through a
// duplicate, the lowest free descriptor. -1 when none below FD_SETSIZE is free.
int SelectableFd(int fd) {
  if (fd < FD_SETSIZE) return fd;
  const int low = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (low >= FD_SETSIZE) close(low);
  return low >= 0 && low < FD_SETSIZE ? low : -1;
}

// WaitReady by select, which waits on a terminal where poll cannot. A terminal that no set
// can hold counts as ready: the read or write that follows waits in its stead; a wake-up pipe
// that none can hold is left out (a signal still ends the wait, with EINTR).
int SelectReady(int fd, short events, int wake_fd, int room_fd, int timeout_ms) {
  const int fd_low = SelectableFd(fd);
  if (fd_low < 0) return kFdReady;
  const int wake_low = wake_fd >= 0 ? SelectableFd(wake_fd) : -1;
  const int room_low = room_fd >= 0 ? SelectableFd(room_fd) : -1;
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_SET(fd_low, (events & POLLOUT) != 0 ? &writable : &readable);
  if (wake_low >= 0) FD_SET(wake_low, &readable);
  if (room_low >= 0) FD_SET(room_low, &writable);
  timeval timeout{};
  if (timeout_ms >= 0) {
    timeout.tv_sec = static_cast<time_t>(timeout_ms / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((timeout_ms % 1000) * 1000);
  }
  int highest = fd_low > wake_low ? fd_low : wake_low;
  if (room_low > highest) highest = room_low;
  int ready =
      select(highest + 1, &readable, &writable, nullptr, timeout_ms >= 0 ? &timeout : nullptr);
  const int select_error = errno;
  if (ready > 0) {
    ready = (FD_ISSET(fd_low, &readable) || FD_ISSET(fd_low, &writable) ? kFdReady : 0) |
            (wake_low >= 0 && FD_ISSET(wake_low, &readable) ? kWakeReady : 0) |
            (room_low >= 0 && FD_ISSET(room_low, &writable) ? kRoomReady : 0);
  }
  if (fd_low != fd) close(fd_low);
  if (wake_low >= 0 && wake_low != wake_fd) close(wake_low);
  if (room_low >= 0 && room_low != room_fd) close(room_low);
  errno = select_error;
  return ready;
}

// Waits until the terminal can take output, at most `timeout_ms` (-1: without limit).
// Returns > 0 room (or an error the next write reports), 0 the time ran out, < 0 a signal
// (EINTR) or a failure.
int WaitForRoom(int timeout_ms) { return WaitReady(g_terminal.output_fd, POLLOUT, -1, timeout_ms); }

// Writes all of `bytes`, looping on partial writes and, on a non-blocking terminal, waiting
// for room. Once the break is pending a stalled terminal must not hold up the end: the write
// gives up when a signal interrupts it or no room comes within kStalledAfterMs. Only real
// errors (EIO, EBADF, EPIPE ...) mean the terminal is gone. Only async-signal-safe calls:
// Restore runs in the crash handlers.
bool WriteBytes(const uint8_t* bytes, size_t length) {
  while (length > 0) {
    if (g_terminal.output_gone != 0) return false;
    const bool ending = TerminalSignals::BreakRequested();
    size_t chunk = length;
    if (ending) {
      const int ready = WaitForRoom(kStalledAfterMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) return false;
      if (chunk > kEndingWriteBytes) chunk = kEndingWriteBytes;
    }
    const ssize_t written = write(g_terminal.output_fd, bytes, chunk);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (TerminalSignals::BreakRequested()) return false;
      continue;
    }
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room (the program's own output is non-blocking): wait for it, in slices when the
      // break is not pending, so that a break that comes just before the wait is seen after
      // one slice at most instead of never while the terminal stalls.
      const int ready = WaitForRoom(ending ? kStalledAfterMs : kBreakCheckMs);
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0 && TerminalSignals::BreakRequested()) return false;
      continue;
    }
    break;
  }
  if (length == 0) return true;
  g_terminal.output_gone = 1;
  return false;
}

// TCSADRAIN and TCSAFLUSH wait until the output has gone out, which a stalled terminal never
// lets happen. Once the break is pending (or when it interrupts the wait) the settings are
// set at once, TCSAFLUSH's discarding of unread input done apart; the settings are the same.
bool SetAttributes(const termios& settings, int when) {
  for (;;) {
    if (when != TCSANOW && TerminalSignals::BreakRequested()) {
      if (when == TCSAFLUSH) tcflush(g_terminal.input_fd, TCIFLUSH);
      when = TCSANOW;
    }
    if (tcsetattr(g_terminal.input_fd, when, &settings) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

Capabilities Probe(const char* term, bool utf8, const char* colorterm) {
  const bool direct = colorterm != nullptr &&
                      (strcmp(colorterm, "truecolor") == 0 || strcmp(colorterm, "24bit") == 0);
  Capabilities capabilities{utf8, ScreenWriter::kDecscusr, direct};
  for (const TermRow& row : kTermRows) {
    if (strncmp(term, row.prefix, strlen(row.prefix)) == 0) {
      capabilities.cursor_style = row.cursor_style;
    }
  }
  return capabilities;
}

// Opens terminal `name` for the output, non-blocking; -1 unless it is the terminal that
// `output` holds.
int OpenSameTerminal(const char* name, const struct stat& output) {
  const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat opened {};
  if (fd >= 0 && fstat(fd, &opened) == 0 && opened.st_rdev == output.st_rdev) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// The name under which Linux opens again what descriptor `fd` holds: "/proc/self/fd/<fd>".
void DescriptorPath(int fd, char (&path)[32]) {
  static constexpr char kPrefix[] = "/proc/self/fd/";
  char digits[12];
  size_t count = 0;
  unsigned value = static_cast<unsigned>(fd);
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  size_t length = sizeof kPrefix - 1;
  memcpy(path, kPrefix, length);
  while (count > 0) path[length++] = digits[--count];
  path[length] = '\0';
}

// A description of the terminal of its own, non-blocking, for the output; -1 where the
// output is non-blocking already, or the terminal cannot be opened again. On Linux the
// descriptor's own name in /proc opens it again, with no search for the terminal's name
// (which glibc's ttyname makes through memory of its own and the pages of the C library
// that it reaches); elsewhere the controlling terminal, then the terminal's name.
int OpenOwnOutput(int output_fd) {
  const int flags = fcntl(output_fd, F_GETFL);
  struct stat output {};
  if (flags < 0 || (flags & O_NONBLOCK) != 0 || fstat(output_fd, &output) != 0) return -1;
  char own_path[32];
  DescriptorPath(output_fd, own_path);
  int fd = OpenSameTerminal(own_path, output);
  if (fd < 0) fd = OpenSameTerminal("/dev/tty", output);
  if (fd >= 0) return fd;
  char name[PATH_MAX];
  return ttyname_r(output_fd, name, sizeof name) == 0 ? OpenSameTerminal(name, output) : -1;
}

bool Save(int input_fd, int output_fd, const Capabilities& capabilities) {
  g_terminal.input_fd = input_fd;
  if (g_terminal.own_output_fd >= 0) close(g_terminal.own_output_fd);
  g_terminal.own_output_fd = OpenOwnOutput(output_fd);
  g_terminal.output_fd = g_terminal.own_output_fd >= 0 ? g_terminal.own_output_fd : output_fd;
  g_terminal.found_style = kNoStyleFound;
  g_terminal.found_colour[0] = '\0';
  g_terminal.capabilities = capabilities;
  g_terminal.alternate = TerminalReplies::kAlternateUnknown;
  g_terminal.screen_entered = 0;
  g_terminal.shape_changed = 0;
  g_terminal.kitty_keys = 0;
  g_terminal.output_gone = 0;
  if (tcgetattr(input_fd, &g_terminal.saved) != 0) return false;
  g_terminal.saved_valid = true;
  BuildSequences();
  return true;
}

bool EnterRawInput() {
  termios raw = g_terminal.saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSADRAIN, not TCSAFLUSH: keys typed before the start stay for the program.
  return SetAttributes(raw, TCSADRAIN);
}

void SetAlternateScreen(TerminalReplies::AlternateScreen alternate) {
  if (g_terminal.screen_entered == 0) g_terminal.alternate = alternate;
}

bool EnterProgramMode() {
  if (!EnterRawInput()) return false;
  EnterProgramScreen();
  return true;
}

void EnterProgramScreen() {
  if (g_terminal.screen_entered != 0) {
    WriteBytes(reinterpret_cast<const uint8_t*>(g_terminal.reassert.bytes),
               g_terminal.reassert.length);
    return;
  }
  const Sequence& enter =
      g_terminal.enter[g_terminal.alternate][g_terminal.kitty_keys != 0 ? 1 : 0];
  g_terminal.screen_entered = 1;  // from here on a restore leaves the program's screen
  WriteBytes(reinterpret_cast<const uint8_t*>(enter.bytes), enter.length);
}

void NoteCursorShapeChanged() { g_terminal.shape_changed = 1; }

void UseKittyKeys() {
  if (g_terminal.screen_entered == 0) g_terminal.kitty_keys = 1;
}

void SetFoundCursorColour(const char* name, size_t length) {
  if (g_terminal.screen_entered != 0 || !g_terminal.saved_valid) return;
  if (length > TerminalReplies::kLongestColourName) return;
  memcpy(g_terminal.found_colour, name, length);
  g_terminal.found_colour[length] = '\0';
  BuildSequences();  // nothing reads them until the screen is entered
}

void SetFoundCursorStyle(uint8_t style) {
  if (!g_terminal.saved_valid || style == g_terminal.found_style) return;
  g_terminal.found_style = style;
  BuildSequences();
}

void Restore() {
  if (!g_terminal.saved_valid) return;
  if (g_terminal.screen_entered != 0) {
    const Sequence& restore =
        g_terminal
            .restore[g_terminal.restore_set][g_terminal.alternate]
                    [g_terminal.shape_changed != 0 ? 1 : 0][g_terminal.kitty_keys != 0 ? 1 : 0];
    WriteBytes(reinterpret_cast<const uint8_t*>(restore.bytes), restore.length);
    g_terminal.screen_entered = 0;
  }
  SetAttributes(g_terminal.saved, TCSAFLUSH);
}

bool WriteAll(const uint8_t* bytes, size_t length) { return WriteBytes(bytes, length); }

long WriteWithoutWaiting(const uint8_t* bytes, size_t length) {
  if (g_terminal.output_gone != 0) return -1;
  for (;;) {
    const ssize_t written = write(g_terminal.output_fd, bytes, length);
    if (written >= 0) return written;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    g_terminal.output_gone = 1;
    return -1;
  }
}

bool QuerySize(uint16_t& rows, uint16_t& columns) {
  winsize size{};
  if (ioctl(g_terminal.output_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return false;
  }
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

int WaitReady(int fd, short events, int wake_fd, int timeout_ms, int room_fd) {
  // The entries waited on: `fd` always, then the wake-up pipe and the room for output where
  // they are given; `bits` is what each one's readiness reports.
  pollfd entries[3] = {{fd, events, 0}};
  int bits[3] = {kFdReady};
  nfds_t count = 1;
  if (wake_fd >= 0) {
    entries[count] = {wake_fd, POLLIN, 0};
    bits[count++] = kWakeReady;
  }
  if (room_fd >= 0) {
    entries[count] = {room_fd, POLLOUT, 0};
    bits[count++] = kRoomReady;
  }
  const int ready = poll(entries, count, timeout_ms);
  if (ready <= 0) return ready;
  int found = 0;
  for (nfds_t index = 0; index < count; ++index) {
    if (PollRefused(entries[index])) return SelectReady(fd, events, wake_fd, room_fd, timeout_ms);
    // An error or a hang-up counts as ready: the read or write that follows reports it.
    if (entries[index].revents != 0) found |= bits[index];
  }
  return found;
}

int InputFd() { return g_terminal.input_fd; }
const Capabilities& CurrentCapabilities() { return g_terminal.capabilities; }
int OutputFd() { return g_terminal.output_fd; }

}  // namespace TerminalControl
