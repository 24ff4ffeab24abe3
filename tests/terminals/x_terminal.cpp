#include "tests/terminals/x_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/child_output.h"

namespace XTerminal {
namespace {

constexpr int kPollMs = 20;
// A busy machine (the whole test run on two cores) starts a display and an emulator slowly.
constexpr int kStartTimeoutMs = 30000;

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Starts `arguments` in a process group of its own with `environment` (NAME=value sets a
// variable, NAME alone removes it), standard input and error on /dev/null, standard output
// on `output_fd` (-1: /dev/null too) and of the other descriptors only `keep_fd` open.
pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int output_fd = -1, int keep_fd = -1) {
  const std::vector<char*> argv = ArgumentVector(arguments);
  const pid_t child = fork();
  if (child != 0) {
    if (child > 0) setpgid(child, child);  // as the child does: whichever runs first
    return child;
  }
  setpgid(0, 0);
  const int null_fd = open("/dev/null", O_RDWR);
  dup2(null_fd, STDIN_FILENO);
  dup2(output_fd >= 0 ? output_fd : null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keep_fd) close(fd);
  }
  // NAME=value sets a variable, NAME alone removes it.
  for (const std::string& setting : environment) {
    if (setting.find('=') == std::string::npos) {
      unsetenv(setting.c_str());
    } else {
      putenv(const_cast<char*>(setting.c_str()));
    }
  }
  execvp(argv[0], argv.data());
  _exit(127);
}

// Ends the process group that `pid` leads: asked first, then forced; reaps the leader.
void EndGroup(pid_t& pid) {
  if (pid <= 0) return;
  kill(-pid, SIGTERM);
  int status = 0;
  const bool gone = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 3000);
  if (!gone) {
    kill(-pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  kill(-pid, SIGKILL);  // whatever of the group outlived its leader
  pid = -1;
}

}  // namespace

void SleepMs(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool WaitUntil(const std::function<bool()>& holds, int timeout_ms) {
  const int64_t deadline = NowMs() + timeout_ms;
  while (NowMs() < deadline) {
    if (holds()) return true;
    SleepMs(kPollMs);
  }
  return holds();
}

Session::~Session() {
  EndGroup(emulator_pid_);
  EndGroup(display_pid_);
}

std::string Session::StartDisplay() {
  // Xvfb takes the first free display number and writes it to the descriptor given, so that
  // displays started side by side never collide; it listens on no port.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "no pipe for Xvfb's display number";
  display_pid_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipe_fds[1]), "-screen", "0",
                        "1024x768x24", "-nolisten", "tcp", "-noreset"},
                       {}, -1, pipe_fds[1]);
  close(pipe_fds[1]);
  std::string number;
  const int64_t deadline = NowMs() + kStartTimeoutMs;
  while (number.find('\n') == std::string::npos && NowMs() < deadline) {
    pollfd readable{pipe_fds[0], POLLIN, 0};
    if (poll(&readable, 1, kPollMs * 10) <= 0) continue;
    char block[16];
    const ssize_t got = read(pipe_fds[0], block, sizeof block);
    if (got <= 0) break;
    number.append(block, static_cast<size_t>(got));
  }
  close(pipe_fds[0]);
  if (number.find('\n') == std::string::npos) return "Xvfb gave no display number";
  display_ = ":" + number.substr(0, number.find('\n'));
  return "";
}

std::string Session::Xdotool(const std::vector<std::string>& arguments, int* status) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "";
  std::vector<std::string> command = {"xdotool"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const pid_t child = Spawn(command, {"DISPLAY=" + display_}, pipe_fds[1]);
  close(pipe_fds[1]);
  std::string output = TestSupport::ReadToEndAndReap(pipe_fds[0], child, status);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

std::string Session::FocusWindow(const char* window_class) {
  // The emulator's window is the one visible window of its process (every emulator here
  // names its process on its window), or of its class where another process started it (the
  // display is the session's own); with no window manager, the test gives it the focus.
  const std::vector<std::string> search =
      window_class != nullptr
          ? std::vector<std::string>{"search", "--onlyvisible", "--class", window_class}
          : std::vector<std::string>{"search", "--onlyvisible", "--pid",
                                     std::to_string(emulator_pid_)};
  const bool found = WaitUntil(
      [&] {
        window_ = Xdotool(search);
        if (window_.find('\n') != std::string::npos) window_.erase(window_.find('\n'));
        return !window_.empty();
      },
      kStartTimeoutMs);
  if (!found) return "the emulator's window did not appear";
  const bool focused = WaitUntil(
      [&] {
        Xdotool({"windowfocus", window_});
        return Xdotool({"getwindowfocus"}) == window_;
      },
      kStartTimeoutMs);
  return focused ? "" : "the emulator's window did not get the keyboard";
}

std::string Session::Start(const Emulator& emulator, const std::vector<std::string>& command,
                           const std::string& home) {
  std::string display_failure = StartDisplay();
  if (!display_failure.empty()) return display_failure;
  std::vector<std::string> arguments = emulator.command;
  arguments.insert(arguments.end(), command.begin(), command.end());
  // The emulator describes itself to what runs in it; nothing of the terminal the tests were
  // started from is left to contradict it.
  std::vector<std::string> environment = {"DISPLAY=" + display_,
                                          "HOME=" + home,
                                          "XDG_CONFIG_HOME=" + home,
                                          "XDG_RUNTIME_DIR=" + home,
                                          "LC_ALL=C.UTF-8",
                                          "TERM",
                                          "COLORTERM",
                                          "TERM_PROGRAM",
                                          "TMUX",
                                          "STY",
                                          "WINDOWID",
                                          "KITTY_WINDOW_ID",
                                          "VTE_VERSION"};
  environment.insert(environment.end(), emulator.environment.begin(), emulator.environment.end());
  emulator_pid_ = Spawn(arguments, environment);
  return FocusWindow(emulator.window_class);
}

bool Session::Type(const std::vector<std::string>& key_symbols) {
  std::vector<std::string> arguments = {"key", "--clearmodifiers"};
  arguments.insert(arguments.end(), key_symbols.begin(), key_symbols.end());
  int status = -1;
  Xdotool(arguments, &status);
  return status == 0;
}

bool Session::WaitForExit(int timeout_ms) {
  if (emulator_pid_ <= 0) return true;
  int status = 0;
  const bool ended = WaitUntil(
      [&] { return waitpid(emulator_pid_, &status, WNOHANG) == emulator_pid_; }, timeout_ms);
  if (ended) emulator_pid_ = -1;
  return ended;
}

}  // namespace XTerminal
