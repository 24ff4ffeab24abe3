/*
 * Runs the program as a child on a pseudo-terminal and holds the master side, from which its
 * output is read and into which its input is written. All reading goes through ReadSome, which
 * appends to shown_; ReadUntil and ReadFor repeat it against a steady clock. status_ stays -1
 * until WaitForExit has reaped the child, and the destructor goes by that.
 */
#include "tests/terminal/pseudo_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>

#include "tests/terminal/terminal_run.h"

namespace E2e {
namespace {

using Clock = std::chrono::steady_clock;

int MsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Death by signal 15 gives 128 + 15 = 143; -1 is left to mean that no end was seen.
int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

PtyRun::PtyRun(const std::string& game_directory, const PtyOptions& options) {
  winsize size{25, 80, 0, 0};
  const pid_t child = forkpty(&master_, nullptr, nullptr, &size);
  if (child < 0) return;
  if (child == 0) {
    if (chdir(game_directory.c_str()) != 0) _exit(120);
    for (int fd = 3; fd <= options.inherit_up_to; ++fd) {
      // A number already open is left alone. A free one becomes a copy of standard error, and dup2
      // leaves close-on-exec off, so it stays open across execl.
      if (fcntl(fd, F_GETFD) < 0) dup2(STDERR_FILENO, fd);
    }
    setenv("TERM", options.term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    if (options.colorterm != nullptr) {
      setenv("COLORTERM", options.colorterm, 1);
    } else {
      unsetenv("COLORTERM");
    }
    execl(ProgramPath(), "bmedit", static_cast<char*>(nullptr));
    _exit(121);
  }
  pid_ = child;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
  // Once reaped, the child's number may belong to another process, so only a child whose status
  // was not collected is killed.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyRun::ReadSome(int wait_ms) {
  if (master_ < 0) return false;
  pollfd readable{master_, POLLIN, 0};
  // A timeout does not mean that the other side closed, so it counts as still open and the
  // caller's deadline decides.
  if (poll(&readable, 1, wait_ms) <= 0) return true;
  char block[4096];
  const ssize_t got = read(master_, block, sizeof block);
  if (got > 0) shown_.append(block, static_cast<size_t>(got));
  return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
}

bool PtyRun::ReadUntil(const std::string& text, size_t from, int patience_ms) {
  const Clock::time_point start = Clock::now();
  // Searching again from `from` also finds a text that was split between two reads.
  while (shown_.find(text, from) == std::string::npos) {
    const int left = patience_ms - MsSince(start);
    if (left <= 0 || !ReadSome(left)) return false;
  }
  return true;
}

void PtyRun::ReadFor(int milliseconds) {
  const Clock::time_point start = Clock::now();
  for (int left = milliseconds; left > 0; left = milliseconds - MsSince(start)) {
    if (!ReadSome(left)) return;
  }
}

void PtyRun::Type(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) done += static_cast<size_t>(written);
    if (written < 0 && errno != EAGAIN && errno != EINTR) return;
  }
}

void PtyRun::Resize(int columns, int rows) {
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyRun::Hangup() {
  if (master_ >= 0) close(master_);
  // Makes later reads return at once and keeps the destructor from closing the descriptor twice.
  master_ = -1;
}

int PtyRun::WaitForExit(int timeout_ms, bool reading) {
  const Clock::time_point start = Clock::now();
  while (status_ < 0 && MsSince(start) < timeout_ms) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = StatusOf(status);
      break;
    }
    if (reading) {
      ReadFor(10);
    } else {
      usleep(10 * 1000);
    }
  }
  return status_;
}

size_t CountOf(const std::string& text, const std::string& part, size_t from) {
  size_t count = 0;
  // Stepping on by one counts overlapping hits: "aa" occurs twice in "aaa".
  for (size_t at = text.find(part, from); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace E2e
