// A real terminal emulator on an X display of its own (Xvfb), for the suites that run the
// program where a user runs it: the display started on a free number, the emulator started
// on it with a command, its window found and given the keyboard, and keys typed into it
// through the X server's test extension (xdotool), as a keyboard types them.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace XTerminal {

// How to start one emulator: its command line up to the command it runs, and what its
// environment needs beyond the display.
struct Emulator {
  const char* name;
  std::vector<std::string> command;      // the command to run follows these words
  std::vector<std::string> environment;  // NAME=value
  // The class of its window, where the process started is not the window's (an emulator
  // started inside a D-Bus session of its own): null where it is.
  const char* window_class = nullptr;
};

class Session {
 public:
  Session() = default;
  ~Session();  // ends the emulator (and with it what runs in it) and the display
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Starts the display, then `emulator` running `command` with `home` as its home and
  // configuration directory, and waits for its window and gives it the keyboard. Empty on
  // success, else what failed.
  std::string Start(const Emulator& emulator, const std::vector<std::string>& command,
                    const std::string& home);
  // Types the keys, named as X names their key symbols ("Insert", "ctrl+backslash", "7"),
  // one after the other. False when xdotool failed.
  bool Type(const std::vector<std::string>& key_symbols);
  // Waits until the emulator has ended by itself (its command ended); false on timeout.
  bool WaitForExit(int timeout_ms);

 private:
  std::string StartDisplay();
  std::string FocusWindow(const char* window_class);
  std::string Xdotool(const std::vector<std::string>& arguments, int* status = nullptr);

  pid_t display_pid_ = -1;
  pid_t emulator_pid_ = -1;
  std::string display_;  // ":<n>"
  std::string window_;
};

// Polls `holds` every few milliseconds until it is true or `timeout_ms` pass; its last answer.
bool WaitUntil(const std::function<bool()>& holds, int timeout_ms);
void SleepMs(int milliseconds);

}  // namespace XTerminal
