#include "tests/platform/windows/windows_run.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/shared/pc/cp437.h"
#include "tests/terminal/typed_keys.h"

namespace WineRun {
namespace {

constexpr unsigned kLeftCtrl = 0x0008;

void SleepMs(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

}  // namespace

Typing HowToType(const CaseTable::Key& key) {
  Typing typing;
  typing.possible = true;
  const uint8_t character = static_cast<uint8_t>(key.key_word & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(key.key_word >> 8);
  if (key.is_break) return typing;  // PressBreak
  if (character == 0x03) {
    // Wine takes 0x03 from the terminal for a break: the launcher types Ctrl-C itself.
    typing.injected = true;
    typing.record = "67 46 3 " + std::to_string(kLeftCtrl);
  } else if (character == 0x08) {
    typing.bytes = "\x7f";  // Backspace as most terminals send it
  } else if (character >= 0x20 && scan == 0) {
    typing.bytes = TypedKeys::Utf8(Cp437::ToUnicode(character));  // Code-n: the glyph typed
  } else if (character != 0 && scan == 0) {
    typing.possible = false;  // a control code without its key
  } else if (character != 0) {
    typing.bytes = std::string(1, static_cast<char>(character));
  } else {
    // Wine's terminal console reads Home and End as ESC [ H and ESC [ F, as xterm sends them.
    typing.possible = TypedKeys::ExtendedKeyBytes(scan, typing.bytes);
  }
  return typing;
}

E2e::RunOptions Run::Options() {
  E2e::RunOptions options;
  options.prefix = "LC_ALL=C.UTF-8";
  return options;
}

Run::Run(const std::string& game_directory, const E2e::RunOptions& options)
    : game_directory_(game_directory), program_(game_directory, options) {}

// Wine's console puts the terminal into raw mode only when the program first reads it; what is
// typed before that the terminal would echo and hold back by lines.
bool TerminalIsRaw(const std::string& tty) {
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  termios settings{};
  const bool read = tcgetattr(fd, &settings) == 0;
  close(fd);
  return read && (settings.c_lflag & (ICANON | ECHO)) == 0;
}

void Run::WaitUntilReading() {
  const std::string tty = program_.tmux().PaneTty();
  EXPECT_TRUE(program_.WaitUntil([&] { return TerminalIsRaw(tty); }, 15000))
      << "the console never read the terminal";
}

void Run::WaitUntilRead() {
  const std::string tty = program_.tmux().PaneTty();
  program_.WaitUntil([&] { return E2e::UnreadInput(tty) == 0; }, 4000);
}

void Run::Inject(const std::vector<std::string>& records) {
  const std::string number = std::to_string(injections_++);
  const std::string writing = game_directory_ + "/writing-" + number;
  {
    std::ofstream file(writing);
    for (const std::string& record : records) file << record << "\n";
  }
  // Renamed into place whole, so that the launcher never reads half of it.
  ASSERT_EQ(rename(writing.c_str(), (game_directory_ + "/inject-" + number).c_str()), 0);
  const std::string done = game_directory_ + "/done-" + number;
  EXPECT_TRUE(program_.WaitUntil([&] { return access(done.c_str(), F_OK) == 0; }, 8000))
      << "the launcher did not type the keys";
}

void Run::TypeKeys(const std::vector<CaseTable::Key>& keys, size_t from, size_t to) {
  std::string pending;
  auto flush = [&] {
    if (!pending.empty()) program_.tmux().SendBytes(pending);
    pending.clear();
  };
  for (size_t i = from; i < to; ++i) {
    const Typing typing = HowToType(keys[i]);
    ASSERT_TRUE(typing.possible) << keys[i].name;
    if (keys[i].is_break) {
      // The keys before the break are read first (the break wins at the next read).
      flush();
      WaitUntilRead();
      SleepMs(200);
      PressBreak();
      continue;
    }
    if (typing.injected) {
      flush();
      WaitUntilRead();
      Inject({typing.record});
      continue;
    }
    // Wine reads an escape sequence as one key only when it comes in one read, and takes an
    // Esc at the end of a read for the Esc key: each goes alone, once the one before is read.
    if (typing.bytes[0] == '\x1b') {
      flush();
      pending = typing.bytes;
      flush();
      WaitUntilRead();
      continue;
    }
    pending += typing.bytes;
  }
  flush();
}

// bmedit.exe is a Wine process of its own, not a child of the launcher's: the one with the
// program's name started in this run's game directory.
pid_t Run::ProgramPid() {
  char game[PATH_MAX];
  if (realpath(game_directory_.c_str(), game) == nullptr) return -1;
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(processes)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream command_file("/proc/" + pid + "/cmdline");
    std::string program;
    std::getline(command_file, program, '\0');
    if (program != BMEDIT_WINDOWS_EXE) continue;
    char cwd[PATH_MAX];
    const ssize_t length = readlink(("/proc/" + pid + "/cwd").c_str(), cwd, sizeof cwd - 1);
    if (length <= 0) continue;
    cwd[length] = '\0';
    if (std::string(cwd) == game) found = static_cast<pid_t>(std::stol(pid));
  }
  closedir(processes);
  return found;
}

// Wine turns SIGINT into the console's Ctrl-C event for the process, which bmedit.exe, with
// processed input off, can only have from outside: its break.
void Run::PressBreak() {
  pid_t pid = -1;
  program_.WaitUntil([&] { return (pid = ProgramPid()) > 0; }, 4000);
  ASSERT_GT(pid, 0) << "no bmedit.exe runs in " << game_directory_;
  kill(pid, SIGINT);
}

}  // namespace WineRun
