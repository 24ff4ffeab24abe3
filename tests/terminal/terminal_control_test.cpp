// The terminal's settings, writes and signals on a pseudo-terminal of the test's own: the
// test holds the master side, as a terminal emulator would. Whatever installs the signal
// handlers or makes the break pending runs in a child process, which also bounds the time
// a stalled terminal may take.
#include "platform/terminal/terminal_control.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/start_up_query.h"
#include "platform/terminal/terminal_signals.h"

namespace {

constexpr int kChildTimeoutMs = 10000;
constexpr const char* kRestoreEnd = "\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l";
// Autowrap off, the keypad's application mode (smkx).
constexpr const char* kModes = "\x1b[?7l\x1b[?1h\x1b=";
// The cursor's colour of its own, last on entering where the terminal said which it had.
const std::string kColour = "\x1b]12;rgb:ff/ff/55\x1b\\";

const TerminalControl::Capabilities kXterm{true, ScreenWriter::kDecscusr, false};

struct Pty {
  int master = -1;
  int slave = -1;
  std::string name;
};

Pty OpenPty() {
  Pty pty;
  pty.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.master < 0 || grantpt(pty.master) != 0 || unlockpt(pty.master) != 0) return pty;
  pty.name = ptsname(pty.master);
  pty.slave = open(pty.name.c_str(), O_RDWR | O_NOCTTY);
  return pty;
}

void ClosePty(Pty& pty) {
  if (pty.slave >= 0) close(pty.slave);
  if (pty.master >= 0) close(pty.master);
  pty = Pty{};
}

// The settings that stty -g shows.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios SettingsOf(int fd) {
  termios settings{};
  tcgetattr(fd, &settings);
  return settings;
}

// Writes through a non-blocking descriptor of its own until the terminal takes no more, not
// even a byte, and takes none for a while: output stalls as when the terminal's reader stops
// reading. (The pseudo-terminal moves output on in the background, so room can come back.)
size_t FillOutput(const Pty& pty) {
  constexpr int kSettledMs = 200;
  constexpr size_t kAtMostBytes = 16 * 1024 * 1024;  // should a reader keep up for ever
  const int filler = open(pty.name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  const std::string block(1024, 'f');
  size_t total = 0;
  while (total < kAtMostBytes) {
    const ssize_t written = write(filler, block.data(), block.size());
    if (written > 0) {
      total += static_cast<size_t>(written);
      continue;
    }
    while (write(filler, "f", 1) == 1) ++total;  // a block no longer fits, a byte may
    // select, not poll: it waits on a terminal on every system, macOS's too.
    fd_set room;
    FD_ZERO(&room);
    FD_SET(filler, &room);
    timeval settled{0, kSettledMs * 1000};
    if (select(filler + 1, nullptr, &room, nullptr, &settled) <= 0) break;
  }
  close(filler);
  return total;
}

// What the master side shows until it ends with `end` (the pseudo-terminal passes output on
// asynchronously), or all that came within a few seconds.
std::string ReadUntil(int master, const std::string& end) {
  constexpr int kPatienceMs = 5000;
  std::string text;
  char block[4096];
  while (text.size() < end.size() || text.compare(text.size() - end.size(), end.size(), end) != 0) {
    pollfd readable{master, POLLIN, 0};
    if (poll(&readable, 1, kPatienceMs) <= 0) break;
    const ssize_t got = read(master, block, sizeof block);
    if (got <= 0) break;
    text.append(block, static_cast<size_t>(got));
  }
  return text;
}

// Save, as for a terminal that said its alternate screen works.
bool SaveForXterm(int input_fd, int output_fd) {
  if (!TerminalControl::Save(input_fd, output_fd, kXterm)) return false;
  TerminalControl::SetAlternateScreen(TerminalReplies::kAlternateWorks);
  return true;
}

// Reads the master side on a thread of its own until every slave descriptor is closed.
class Reader {
 public:
  explicit Reader(int master)
      : thread_([this, master] {
          char block[4096];
          for (ssize_t got; (got = read(master, block, sizeof block)) > 0;) {
            text_.append(block, static_cast<size_t>(got));
          }
        }) {}
  // Pre: every slave descriptor is closed.
  std::string Finish() {
    thread_.join();
    return text_;
  }

 private:
  std::string text_;
  std::thread thread_;
};

struct ChildResult {
  bool ended = false;  // false: still running after the timeout, and killed
  int status = 0;      // as waitpid gives it
  std::string failure;
};

// Runs `body` in a child process; what it returns is the child's failure (empty: none).
ChildResult RunInChild(const std::function<std::string()>& body) {
  ChildResult result;
  int report[2];
  if (pipe(report) != 0) return result;
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    const std::string failure = body();
    ssize_t ignored = write(report[1], failure.data(), failure.size());
    (void)ignored;
    _exit(0);
  }
  close(report[1]);
  char block[256];
  for (;;) {
    pollfd readable{report[0], POLLIN, 0};
    if (poll(&readable, 1, kChildTimeoutMs) <= 0) break;  // the child hangs
    const ssize_t got = read(report[0], block, sizeof block);
    if (got <= 0) {
      result.ended = true;
      break;
    }
    result.failure.append(block, static_cast<size_t>(got));
  }
  close(report[0]);
  if (!result.ended) kill(child, SIGKILL);
  waitpid(child, &result.status, 0);
  return result;
}

void ExpectEndedCleanly(const ChildResult& result) {
  ASSERT_TRUE(result.ended) << "the child hung";
  EXPECT_TRUE(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 0) << result.status;
  EXPECT_EQ(result.failure, "");
}

TEST(TerminalControlTest, TheCursorShapeIsSetTheLinuxConsolesWayOnlyThere) {
  struct Case {
    const char* term;
    ScreenWriter::CursorStyle cursor_style;
  };
  const Case cases[] = {
      {"xterm-256color", ScreenWriter::kDecscusr},
      {"screen.xterm-256color", ScreenWriter::kDecscusr},
      {"linux", ScreenWriter::kLinuxConsole},
      {"linux-16color", ScreenWriter::kLinuxConsole},
      {"vt100", ScreenWriter::kDecscusr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    EXPECT_EQ(TerminalControl::Probe(c.term, true, nullptr).cursor_style, c.cursor_style);
  }
}

// 24-bit colour where COLORTERM says the terminal has it, and only there.
TEST(TerminalControlTest, DirectColourIsUsedWhereColortermSaysSo) {
  for (const char* colorterm : {"truecolor", "24bit"}) {
    EXPECT_TRUE(TerminalControl::Probe("xterm-256color", true, colorterm).direct_colour);
  }
  for (const char* colorterm : {static_cast<const char*>(nullptr), "", "yes", "256color"}) {
    EXPECT_FALSE(TerminalControl::Probe("xterm-256color", true, colorterm).direct_colour);
  }
}

// The way into the program's screen and out of it, by what the terminal said of its
// alternate screen. Not known: entered and cleared before leaving, right either way.
TEST(TerminalControlTest, TheProgramsScreenIsKeptApartAsTheTerminalsAnswerSays) {
  struct Case {
    TerminalReplies::AlternateScreen alternate;
    std::string enter;
    std::string restore;
  };
  const Case cases[] = {
      {TerminalReplies::kAlternateWorks,
       "\x1b[?1049h\x1b[?7l\x1b[?1h\x1b=", "\x1b[0m\x1b[?25h\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l"},
      {TerminalReplies::kAlternateIgnored,
       "\x1b[?7l\x1b[?1h\x1b=", "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1l\x1b>\x1b[?7h"},
      {TerminalReplies::kAlternateUnknown, "\x1b[?1049h\x1b[?7l\x1b[?1h\x1b=",
       "\x1b[0m\x1b[H\x1b[2J\x1b[?25h\x1b[?1l\x1b>\x1b[?7h\x1b[?1049l"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alternate);
    Pty pty = OpenPty();
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(TerminalControl::Save(pty.slave, pty.slave, kXterm));
    TerminalControl::SetAlternateScreen(c.alternate);
    ASSERT_TRUE(TerminalControl::EnterProgramMode());
    EXPECT_EQ(ReadUntil(pty.master, c.enter), c.enter);
    // A later answer changes nothing once the screen is up.
    TerminalControl::SetAlternateScreen(TerminalReplies::kAlternateWorks);
    TerminalControl::Restore();
    const std::string marker = "|";
    ASSERT_EQ(write(pty.slave, marker.data(), 1), 1);
    EXPECT_EQ(ReadUntil(pty.master, marker), c.restore + marker);
    ClosePty(pty);
  }
}

// The Linux console has a cursor colour of its own and no OSC 12: it is sent nothing of it.
TEST(TerminalControlTest, TheLinuxConsoleIsSentNoCursorColour) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(
      TerminalControl::Save(pty.slave, pty.slave, TerminalControl::Probe("linux", false, nullptr)));
  TerminalControl::SetAlternateScreen(TerminalReplies::kAlternateWorks);
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  TerminalControl::Restore();
  const std::string shown = ReadUntil(pty.master, kRestoreEnd);
  EXPECT_EQ(shown, std::string("\x1b[?1049h") + kModes + "\x1b[0m\x1b[?25h" + kRestoreEnd);
  ClosePty(pty);
}

// Before the program's screen is entered (the exchange still running, raw mode refused) the
// restore gives back the settings and writes nothing: there is no screen to leave.
TEST(TerminalControlTest, BeforeTheProgramsScreenTheRestoreWritesNothing) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  const termios found = SettingsOf(pty.slave);
  ASSERT_TRUE(TerminalControl::Save(pty.slave, pty.slave, kXterm));
  ASSERT_TRUE(TerminalControl::EnterRawInput());
  EXPECT_FALSE(SameSettings(SettingsOf(pty.slave), found));
  TerminalControl::Restore();
  EXPECT_TRUE(SameSettings(SettingsOf(pty.slave), found));
  ASSERT_EQ(write(pty.slave, "|", 1), 1);
  EXPECT_EQ(ReadUntil(pty.master, "|"), "|");
  ClosePty(pty);
}

// The start-up exchange: every question in one write, the answers taken out, a key typed
// before them kept; then the same with a terminal that ignores the alternate screen.
TEST(TerminalControlTest, TheStartUpExchangeTakesTheAnswersAndKeepsTheTypedKeys) {
  struct Case {
    const char* what;
    const char* answer;
    TerminalReplies::AlternateScreen alternate;
    bool kitty, gnu_screen;
  };
  const Case cases[] = {
      {"alternate screen works", "q\x1b[7;3R\x1b[7;3R\x1b[?62;22c",
       TerminalReplies::kAlternateWorks, false, false},
      {"alternate screen ignored", "q\x1b[1;1R\x1b[2;2R\x1b[?1;2c",
       TerminalReplies::kAlternateIgnored, false, false},
      {"kitty keyboard protocol", "q\x1b[7;3R\x1b[7;3R\x1b[?0u\x1b[>1;4000;29c\x1b[?62;22c",
       TerminalReplies::kAlternateWorks, true, false},
      {"GNU screen", "q\x1b[1;1R\x1b[2;2R\x1b[>83;40900;0c\x1b[?1;2c",
       TerminalReplies::kAlternateIgnored, false, true},
  };
  std::string questions;
  for (const TerminalReplies::Question& question : TerminalReplies::kQuestions) {
    questions += question.bytes;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pty pty = OpenPty();
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(TerminalControl::Save(pty.slave, pty.slave, kXterm));
    ASSERT_TRUE(TerminalControl::EnterRawInput());
    std::string asked;
    std::thread terminal([&] {
      asked = ReadUntil(pty.master, "\x1b[c");
      const std::string answer = c.answer;
      ssize_t ignored = write(pty.master, answer.data(), answer.size());
      (void)ignored;
    });
    StartUpQuery::Result result{};
    StartUpQuery::Ask(result);
    terminal.join();
    EXPECT_EQ(asked, questions);
    EXPECT_TRUE(result.replies.primary_seen);
    EXPECT_EQ(TerminalReplies::AlternateScreenOf(result.replies), c.alternate);
    EXPECT_EQ(result.replies.kitty_flags_seen, c.kitty);
    EXPECT_EQ(TerminalReplies::IsGnuScreen(result.replies), c.gnu_screen);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.typed), result.typed_length), "q");
    TerminalControl::Restore();
    ClosePty(pty);
  }
}

// A terminal that answers nothing holds the start-up up for the exchange's bound and no more.
TEST(TerminalControlTest, TheStartUpExchangeWaitsNoLongerThanItsBound) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(TerminalControl::Save(pty.slave, pty.slave, kXterm));
  ASSERT_TRUE(TerminalControl::EnterRawInput());
  const auto start = std::chrono::steady_clock::now();
  StartUpQuery::Result result{};
  StartUpQuery::Ask(result);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_FALSE(result.replies.primary_seen);
  EXPECT_EQ(TerminalReplies::AlternateScreenOf(result.replies), TerminalReplies::kAlternateUnknown);
  EXPECT_GE(waited, std::chrono::milliseconds(StartUpQuery::kLongestWaitMs));
  // Generous: only a wait without its bound, or with a much longer one, fails.
  EXPECT_LT(waited, std::chrono::milliseconds(StartUpQuery::kLongestWaitMs + 400));
  TerminalControl::Restore();
  ClosePty(pty);
}

// Every wait on the terminal, for input, for room and for the wake-up pipe, whatever the
// descriptors' numbers: also above what select's sets hold, also where poll refuses a
// terminal (the bsd-model run of this suite).
TEST(TerminalControlTest, TheWaitOnTheTerminalWorksWhateverItsDescriptorNumber) {
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlim_t needed = FD_SETSIZE + 64;
  if (limit.rlim_cur < needed) {
    if (limit.rlim_max < needed) GTEST_SKIP() << "no descriptors above FD_SETSIZE allowed";
    rlimit raised = limit;
    raised.rlim_cur = needed;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
  }
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  termios raw = SettingsOf(pty.slave);
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &raw), 0);
  int wake[2];
  ASSERT_EQ(pipe(wake), 0);
  struct Case {
    const char* what;
    int terminal_fd, wake_fd;
  };
  const Case cases[] = {
      {"low numbers", pty.slave, wake[0]},
      {"above FD_SETSIZE", fcntl(pty.slave, F_DUPFD_CLOEXEC, FD_SETSIZE + 10),
       fcntl(wake[0], F_DUPFD_CLOEXEC, FD_SETSIZE + 20)},
  };
  constexpr int kShortMs = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.terminal_fd, 0);
    ASSERT_GE(c.wake_fd, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TerminalControl::WaitReady(c.terminal_fd, POLLIN, c.wake_fd, kShortMs), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortMs));
    EXPECT_EQ(TerminalControl::WaitReady(c.terminal_fd, POLLOUT, -1, kShortMs),
              TerminalControl::kFdReady);
    ASSERT_EQ(write(pty.master, "k", 1), 1);
    EXPECT_EQ(TerminalControl::WaitReady(c.terminal_fd, POLLIN, c.wake_fd, 5000),
              TerminalControl::kFdReady);
    char byte = 0;
    ASSERT_EQ(read(c.terminal_fd, &byte, 1), 1);
    ASSERT_EQ(write(wake[1], "w", 1), 1);
    EXPECT_EQ(TerminalControl::WaitReady(c.terminal_fd, POLLIN, c.wake_fd, 5000),
              TerminalControl::kWakeReady);
    ASSERT_EQ(read(wake[0], &byte, 1), 1);
  }
  for (int fd : {cases[1].terminal_fd, cases[1].wake_fd, wake[0], wake[1]}) close(fd);
  ClosePty(pty);
  setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(TerminalControlTest, TheRestoreGivesBackTheSettingsAsFoundAndTheMainScreen) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  const termios found = SettingsOf(pty.slave);
  ASSERT_TRUE(SaveForXterm(pty.slave, pty.slave));
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  EXPECT_FALSE(SameSettings(SettingsOf(pty.slave), found));
  EXPECT_EQ(ReadUntil(pty.master, kModes), std::string("\x1b[?1049h") + kModes);
  TerminalControl::Restore();
  EXPECT_TRUE(SameSettings(SettingsOf(pty.slave), found));
  EXPECT_EQ(ReadUntil(pty.master, kRestoreEnd), std::string("\x1b[0m\x1b[?25h") + kRestoreEnd);
  ClosePty(pty);
}

// With the kitty keyboard protocol the program's screen is entered with its flags pushed,
// and every restore pops them first of all; entering again after a stop pushes them again.
TEST(TerminalControlTest, TheKittyFlagsArePushedOnEnteringAndPoppedFirstOnLeaving) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(SaveForXterm(pty.slave, pty.slave));
  TerminalControl::UseKittyKeys();
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  const std::string entered = std::string("\x1b[?1049h") + kModes + "\x1b[>1u";
  EXPECT_EQ(ReadUntil(pty.master, "\x1b[>1u"), entered);
  TerminalControl::Restore();
  EXPECT_EQ(ReadUntil(pty.master, kRestoreEnd),
            std::string("\x1b[<u\x1b[0m\x1b[?25h") + kRestoreEnd);
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  EXPECT_EQ(ReadUntil(pty.master, "\x1b[>1u"), entered);
  TerminalControl::Restore();
  ClosePty(pty);
}

// A continue without a stop (SIGCONT alone, or after SIGSTOP) finds the program's screen up:
// entering again sets the modes again and nothing else, so that every push has its one pop
// and no screen is entered that was not left.
TEST(TerminalControlTest, EnteringAScreenThatIsUpSetsOnlyTheModesAgain) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  ASSERT_TRUE(SaveForXterm(pty.slave, pty.slave));
  TerminalControl::UseKittyKeys();
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(TerminalControl::EnterProgramMode());
  TerminalControl::Restore();
  const std::string shown = ReadUntil(pty.master, kRestoreEnd);
  EXPECT_EQ(shown, std::string("\x1b[?1049h") + kModes + "\x1b[>1u" + kModes + kModes + kModes +
                       "\x1b[<u\x1b[0m\x1b[?25h" + kRestoreEnd);
  ClosePty(pty);
}

// The cursor style the terminal answered is what every restore puts back; without an answer
// the terminal's default, and nothing at all where the program never showed a shape.
TEST(TerminalControlTest, TheRestorePutsBackTheCursorStyleFound) {
  struct Case {
    int found;  // -1: no answer
    bool shape_shown;
    const char* reset;
  };
  const Case cases[] = {
      {2, true, "\x1b[2 q"}, {5, true, "\x1b[5 q"}, {-1, true, "\x1b[0 q"}, {-1, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    Pty pty = OpenPty();
    ASSERT_GE(pty.slave, 0);
    ASSERT_TRUE(SaveForXterm(pty.slave, pty.slave));
    if (c.found >= 0) TerminalControl::SetFoundCursorStyle(static_cast<uint8_t>(c.found));
    ASSERT_TRUE(TerminalControl::EnterProgramMode());
    if (c.shape_shown) TerminalControl::NoteCursorShapeChanged();
    ReadUntil(pty.master, kModes);
    TerminalControl::Restore();
    EXPECT_EQ(ReadUntil(pty.master, kRestoreEnd),
              std::string("\x1b[0m\x1b[?25h") + c.reset + kRestoreEnd);
    ClosePty(pty);
  }
}

// Another program on the same terminal may have made it non-blocking: a full terminal then
// answers EAGAIN, which means "wait", not "gone".
TEST(TerminalControlTest, ANonBlockingTerminalThatIsFullIsWaitedForNotGivenUp) {
  Pty pty = OpenPty();
  ASSERT_GE(pty.slave, 0);
  const int output = open(pty.name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(output, 0);
  const termios found = SettingsOf(pty.slave);
  ASSERT_TRUE(SaveForXterm(pty.slave, output));
  ASSERT_TRUE(TerminalControl::EnterProgramMode());
  const size_t filled = FillOutput(pty);
  ASSERT_GT(filled, 0u);

  Reader reader(pty.master);
  std::string frame;
  for (size_t i = 0; i < 256 * 1024; ++i) frame += static_cast<char>('a' + i % 26);
  EXPECT_TRUE(
      TerminalControl::WriteAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
  TerminalControl::Restore();
  EXPECT_TRUE(SameSettings(SettingsOf(pty.slave), found));
  close(output);
  close(pty.slave);
  const std::string shown = reader.Finish();
  close(pty.master);
  EXPECT_NE(shown.find(frame), std::string::npos) << "the frame did not arrive whole";
  ASSERT_GE(shown.size(), strlen(kRestoreEnd));
  EXPECT_EQ(shown.substr(shown.size() - strlen(kRestoreEnd)), kRestoreEnd)
      << "the restore did not arrive";
}

// SIGTERM while the terminal takes no output (its reader has stopped): the frame being
// written and the restore give up instead of waiting for ever, and the settings come back
// without waiting for the output to drain.
TEST(TerminalControlTest, OnceTheBreakIsPendingAStalledTerminalHoldsUpNeitherWritesNorTheRestore) {
  ExpectEndedCleanly(RunInChild([]() -> std::string {
    Pty pty = OpenPty();
    if (pty.slave < 0) return "no pseudo-terminal";
    const termios found = SettingsOf(pty.slave);
    if (!SaveForXterm(pty.slave, pty.slave)) return "Save failed";
    if (!TerminalSignals::Install()) return "Install failed";
    if (!TerminalControl::EnterProgramMode()) return "EnterProgramMode failed";
    FillOutput(pty);
    const char typed[] = "typed ahead\n";
    if (write(pty.master, typed, sizeof typed - 1) != sizeof typed - 1) return "no input";

    // The signal comes while the frame waits for room, or just before it starts.
    sigset_t term_only;
    sigemptyset(&term_only);
    sigaddset(&term_only, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term_only, nullptr);
    std::thread sender([] { kill(getpid(), SIGTERM); });
    pthread_sigmask(SIG_UNBLOCK, &term_only, nullptr);
    const std::string frame(8192, 'x');
    const bool written =
        TerminalControl::WriteAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    sender.join();
    if (written) return "the frame was written to a stalled terminal";
    if (!TerminalSignals::BreakRequested()) return "SIGTERM did not request the break";

    TerminalControl::Restore();
    if (!SameSettings(SettingsOf(pty.slave), found)) return "the settings were not restored";
    // A line typed ahead would now be readable had it not been discarded.
    fcntl(pty.slave, F_SETFL, fcntl(pty.slave, F_GETFL) | O_NONBLOCK);
    char byte = 0;
    if (read(pty.slave, &byte, 1) > 0) return "the unread input was not discarded";
    return "";
  }));
}

// A break requested without a signal to interrupt the wait (the break key read, the input
// gone) just before a frame waits for room on a stalled terminal: the wait goes in slices,
// so the frame is given up on soon after, never waited on for ever.
TEST(TerminalControlTest, ABreakSetJustBeforeTheWaitForRoomIsSeenSoon) {
  ExpectEndedCleanly(RunInChild([]() -> std::string {
    Pty pty = OpenPty();
    if (pty.slave < 0) return "no pseudo-terminal";
    if (!SaveForXterm(pty.slave, pty.slave)) return "Save failed";
    if (!TerminalSignals::Install()) return "Install failed";
    if (!TerminalControl::EnterProgramMode()) return "EnterProgramMode failed";
    FillOutput(pty);
    std::thread breaker([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      TerminalSignals::RequestBreak();
    });
    const std::string frame(8192, 'x');
    const bool written =
        TerminalControl::WriteAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    breaker.join();
    return written ? "the frame was written to a stalled terminal" : "";
  }));
}

// Where no non-blocking description of the terminal can be had (here: no descriptor is free),
// the output is the blocking one: once the break is pending a write that finds some room
// must not ask for more than it surely takes, or it would block on the stalled terminal.
TEST(TerminalControlTest, OnceTheBreakIsPendingABlockingOutputIsWrittenInSmallPieces) {
  ExpectEndedCleanly(RunInChild([]() -> std::string {
    Pty pty = OpenPty();
    if (pty.slave < 0) return "no pseudo-terminal";
    if (!TerminalSignals::Install()) return "Install failed";
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlimit saved = limit;
    const int lowest_free = dup(pty.slave);
    close(lowest_free);
    limit.rlim_cur = static_cast<rlim_t>(lowest_free);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "no limit on descriptors";
    const bool saved_terminal = SaveForXterm(pty.slave, pty.slave);
    setrlimit(RLIMIT_NOFILE, &saved);
    if (!saved_terminal) return "Save failed";
    if ((fcntl(TerminalControl::OutputFd(), F_GETFL) & O_NONBLOCK) != 0) return "not blocking";
    if (!TerminalControl::EnterProgramMode()) return "EnterProgramMode failed";
    ReadUntil(pty.master, kModes);
    FillOutput(pty);
    // Some room, less than the frame needs: the filling drained from the terminal's side.
    const std::string frame(64 * 1024, 'x');
    fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
    std::string shown;
    char block[4096];
    for (int i = 0; i < 4; ++i) {
      const ssize_t got = read(pty.master, block, sizeof block);
      if (got > 0) shown.append(block, static_cast<size_t>(got));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (shown.empty()) return "nothing to drain";
    raise(SIGHUP);
    const bool written =
        TerminalControl::WriteAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
    if (written) return "the frame was written to a stalled terminal";
    for (ssize_t got; (got = read(pty.master, block, sizeof block)) > 0;) {
      shown.append(block, static_cast<size_t>(got));
    }
    return shown.find('x') == std::string::npos ? "none of the frame went into the room" : "";
  }));
}

// With the break pending but the terminal working, the restore is complete as always.
TEST(TerminalControlTest, OnceTheBreakIsPendingAWorkingTerminalIsStillRestoredWhole) {
  ExpectEndedCleanly(RunInChild([]() -> std::string {
    Pty pty = OpenPty();
    if (pty.slave < 0) return "no pseudo-terminal";
    const termios found = SettingsOf(pty.slave);
    if (!SaveForXterm(pty.slave, pty.slave)) return "Save failed";
    if (!TerminalSignals::Install()) return "Install failed";
    if (!TerminalControl::EnterProgramMode()) return "EnterProgramMode failed";
    ReadUntil(pty.master, kModes);
    raise(SIGHUP);
    if (!TerminalSignals::BreakRequested()) return "SIGHUP did not request the break";
    const std::string frame(3000, 'y');
    if (!TerminalControl::WriteAll(reinterpret_cast<const uint8_t*>(frame.data()), frame.size())) {
      return "a frame to a working terminal was given up";
    }
    TerminalControl::Restore();
    if (!SameSettings(SettingsOf(pty.slave), found)) return "the settings were not restored";
    const std::string shown = ReadUntil(pty.master, kRestoreEnd);
    if (shown != frame + "\x1b[0m\x1b[?25h" + kRestoreEnd)
      return "shown: " + shown.substr(std::min<size_t>(shown.size(), frame.size()));
    return "";
  }));
}

// Signals whose default action ends the process: the terminal is restored first, and the
// process still dies of the signal.
TEST(TerminalControlTest, EverySignalThatEndsTheProcessRestoresTheTerminalFirst) {
  for (int signal_number : {SIGSEGV, SIGABRT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                            SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGIO, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signal_number));
    Pty pty = OpenPty();
    ASSERT_GE(pty.slave, 0);
    const termios found = SettingsOf(pty.slave);
    const ChildResult result = RunInChild([&]() -> std::string {
      if (!SaveForXterm(pty.slave, pty.slave)) return "Save failed";
      if (!TerminalSignals::Install()) return "Install failed";
      if (!TerminalControl::EnterProgramMode()) return "EnterProgramMode failed";
      raise(signal_number);
      return "survived the signal";
    });
    ASSERT_TRUE(result.ended) << "the child hung";
    EXPECT_EQ(result.failure, "");
    EXPECT_TRUE(WIFSIGNALED(result.status) && WTERMSIG(result.status) == signal_number)
        << "status " << result.status;
    EXPECT_TRUE(SameSettings(SettingsOf(pty.slave), found)) << "the terminal was left raw";
    const std::string shown = ReadUntil(pty.master, kRestoreEnd);
    EXPECT_NE(shown.find(kRestoreEnd), std::string::npos) << "the main screen did not return";
    ClosePty(pty);
  }
}

// Whether the default action of `signal_number` ends a process, found by trying it on one.
bool DefaultActionEnds(int signal_number) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(signal_number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal_number);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {  // SIGTSTP and the like stop; they do not end
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

// The list is checked against the system itself rather than against a list kept by hand:
// every signal that would end the process has a handler once the program has installed its
// own (only SIGKILL and SIGSTOP cannot have one).
TEST(TerminalControlTest, EverySignalWhoseDefaultEndsAProcessHasAHandler) {
  const ChildResult result = RunInChild([&]() -> std::string {
    if (!TerminalSignals::Install()) return "Install failed";
    std::string missing;
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
      if (signal_number == SIGKILL || signal_number == SIGSTOP) continue;
      struct sigaction action {};
      if (sigaction(signal_number, nullptr, &action) != 0) continue;  // not a signal here
      if (action.sa_handler != SIG_DFL || !DefaultActionEnds(signal_number)) continue;
      missing += std::to_string(signal_number) + " (" + strsignal(signal_number) + ") ";
    }
    return missing;
  });
  ExpectEndedCleanly(result);
}

}  // namespace
