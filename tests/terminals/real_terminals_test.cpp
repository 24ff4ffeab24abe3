// The terminal program in real terminal emulators, each on an X display of its own, typed
// into as a keyboard types: sessions of the whole-program case table save exactly what the
// simulated PC saves for the same keys, and after the end a command run in the same terminal
// finds it as it was before the run.
//
// A session is run by a shell script in the emulator: the terminal's state asked by
// terminal_state_probe, the program on the case's game directory, its status, the state
// asked again. The test reads everything from files; the keys go through the X server.
#include <ctype.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/sim_pc.h"
#include "tests/support/case_checks.h"
#include "tests/support/case_table.h"
#include "tests/support/game_dir.h"
#include "tests/support/sim_case.h"
#include "tests/terminals/x_terminal.h"

namespace {

using CaseTable::Case;

constexpr const char* kCaseFile = BMEDIT_SOURCE_DIR "/tests/cases/program_cases.txt";

// ---- The emulators --------------------------------------------------------------------------

// Each at 80 by 25 cells, with no configuration of the user's (the home directory is the
// test's own and empty). kitty draws with OpenGL: Mesa's software renderer on Xvfb.
const XTerminal::Emulator kEmulators[] = {
    {"xterm", {"xterm", "-geometry", "80x25", "-e"}, {}},
    {"kitty",
     {"kitty", "--config=NONE", "-o", "initial_window_width=80c", "-o", "initial_window_height=25c",
      "-o", "remember_window_size=no"},
     {"LIBGL_ALWAYS_SOFTWARE=1"}},
    {"st", {"st", "-g", "80x25", "-e"}, {}},
    {"urxvt", {"urxvt", "-geometry", "80x25", "-e"}, {}},
    {"mlterm", {"mlterm", "-g", "80x25", "-e"}, {}},
    {"alacritty",
     {"alacritty", "--config-file", "/dev/null", "-o", "window.dimensions.columns=80", "-o",
      "window.dimensions.lines=25", "-e"},
     {"LIBGL_ALWAYS_SOFTWARE=1"}},
    // PuTTY's terminal, which does not parse control strings: what it is sent of them shows.
    {"pterm", {"pterm", "-geometry", "80x25", "-e"}, {}},
    // konsole and a VTE terminal want a D-Bus session: each gets one of its own.
    {"konsole",
     {"dbus-run-session", "--", "konsole", "--nofork", "--separate", "--hide-menubar",
      "--hide-tabbar", "-p", "TerminalColumns=80", "-p", "TerminalRows=25", "-e"},
     {},
     "konsole"},
    {"xfce4_terminal",
     {"dbus-run-session", "--", "xfce4-terminal", "--disable-server", "--geometry=80x25", "-x"},
     {},
     "xfce4-terminal"},
};

// ---- The sessions ---------------------------------------------------------------------------

// Every case of the table is a session in every emulator, but those that no keyboard types
// (Code-n, Scan-n) and those that start on a given DOS screen (the terminal's starts as the
// shell left it). Among them: whole sessions that save, Ins and Home, Del and End, the page
// keys, and the break (Ctrl-\) that ends with 255.

// ---- Keys as X names them -------------------------------------------------------------------

struct KeyName {
  const char* in_case_table;
  const char* key_symbol;
};
constexpr KeyName kKeyNames[] = {
    {"Space", "space"},         {"Minus", "minus"}, {"Plus", "plus"},
    {"Period", "period"},       {"Comma", "comma"}, {"Slash", "slash"},
    {"Enter", "Return"},        {"Esc", "Escape"},  {"Tab", "Tab"},
    {"Backspace", "BackSpace"}, {"PgUp", "Prior"},  {"PgDn", "Next"},
    {"Ins", "Insert"},          {"Del", "Delete"},  {"Break", "ctrl+backslash"},
};
constexpr const char* kSameNames[] = {"Up", "Down", "Left", "Right", "Home", "End",
                                      "F1", "F2",   "F3",   "F4",    "F5",   "F6",
                                      "F7", "F8",   "F9",   "F10",   "F11",  "F12"};

// The key symbol (with modifiers) that types `key`; false for a key no keyboard has (Code-n,
// Scan-n).
bool KeySymbol(const CaseTable::Key& key, std::string& symbol) {
  const std::string& name = key.name;
  if (name.size() == 1 && isalnum(static_cast<unsigned char>(name[0]))) {
    symbol = name;
    return true;
  }
  for (const KeyName& entry : kKeyNames) {
    if (name == entry.in_case_table) {
      symbol = entry.key_symbol;
      return true;
    }
  }
  std::string base = name;
  std::string modifier;
  for (const char* prefix : {"Ctrl-", "Alt-"}) {
    if (name.rfind(prefix, 0) == 0 && name.size() > std::string(prefix).size()) {
      modifier = prefix[0] == 'C' ? "ctrl+" : "alt+";
      base = name.substr(std::string(prefix).size());
    }
  }
  if (base.size() == 1 && !modifier.empty() && isalpha(static_cast<unsigned char>(base[0]))) {
    symbol = modifier + static_cast<char>(tolower(static_cast<unsigned char>(base[0])));
    return true;
  }
  for (const char* same : kSameNames) {
    if (base == same) {
      symbol = modifier + base;
      return true;
    }
  }
  return false;
}

// ---- Files ----------------------------------------------------------------------------------

std::string ReadText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::string result = text.str();
  while (!result.empty() && result.back() == '\n') result.pop_back();
  return result;
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// A probe's report: each question's name and its answer.
std::map<std::string, std::string> ReadReport(const std::string& path) {
  std::map<std::string, std::string> answers;
  std::stringstream text(ReadText(path));
  for (std::string line; std::getline(text, line);) {
    const size_t blank = line.find(' ');
    if (blank != std::string::npos) answers[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return answers;
}

// Whether the terminal `tty` reads raw (non-canonical) input now.
bool ReadsRaw(const std::string& tty) {
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  termios settings{};
  const bool raw = tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
  close(fd);
  return raw;
}

std::string Quoted(const std::string& word) { return "'" + word + "'"; }

// The script the emulator runs: the program between two probes, in the case's game
// directory, as a job of its own (a shell with job control, as a user's).
void WriteSessionScript(const std::string& script, const std::string& game_directory,
                        const std::string& out) {
  std::ofstream file(script);
  file << "cd " << Quoted(game_directory)
       << " || exit 1\n"
       // A VTE terminal marks its pseudo-terminal UTF-8 (iutf8) only once the shell runs:
       // the settings are recorded after that, for up to a second.
       << "for i in 1 2 3 4 5 6 7 8 9 10; do stty -a | grep -q -- ' iutf8' && break; "
          "sleep 0.1; done\n"
       << "tty > " << Quoted(out + "/tty") << "\n"
       << "stty -g > " << Quoted(out + "/stty-before") << "\n"
       << Quoted(BMEDIT_STATE_PROBE) << " " << Quoted(out + "/before") << "\n"
       << "set -m\n"
       << "sh -c 'echo $$ > \"$0/pid\"; exec \"$1\"' " << Quoted(out) << " "
       << Quoted(BMEDIT_PROGRAM) << "\n"
       << "echo $? > " << Quoted(out + "/status") << "\n"
       << "stty -g > " << Quoted(out + "/stty-after") << "\n"
       << Quoted(BMEDIT_STATE_PROBE) << " " << Quoted(out + "/after") << "\n"
       << ": > " << Quoted(out + "/done")
       << "\n"
       // The window stays until the test has found it, even when the program ended at once;
       // then the shell ends first and the emulator after it, as when a user closes it.
       << "read -r line < " << Quoted(out + "/release") << "\n";
}

// Lets the session's script end: it waits on the FIFO `release`, which it opens just after
// it wrote "done".
void Release(const std::string& release) {
  int fd = -1;
  const bool opened = XTerminal::WaitUntil(
      [&] {
        fd = open(release.c_str(), O_WRONLY | O_NONBLOCK);  // fails until there is a reader
        return fd >= 0;
      },
      15000);
  ASSERT_TRUE(opened) << "the session's script does not wait for its end";
  EXPECT_EQ(write(fd, "\n", 1), 1);
  close(fd);
}

// ---- The test -------------------------------------------------------------------------------

struct SessionParam {
  size_t emulator;
  std::string session;  // the case's name
};

// GoogleTest names a test's parameter by this instead of its bytes.
void PrintTo(const SessionParam& param, std::ostream* out) {
  *out << kEmulators[param.emulator].name << " " << param.session;
}

class RealTerminalTest : public testing::TestWithParam<SessionParam> {
 protected:
  // Expects `holds`, naming the check and what was found.
  static void ExpectCheck(const std::string& check, bool holds, const std::string& detail) {
    EXPECT_TRUE(holds) << check << ": " << detail;
  }
};

// A scratch directory, removed with everything in it however the test ends.
struct Scratch {
  Scratch() : path(TestSupport::MakeScratchDirectory()) {}
  ~Scratch() {
    if (!path.empty()) TestSupport::RemoveDirectoryTree(path);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path;
};

const Case* FindCase(const std::vector<Case>& cases, const std::string& name) {
  for (const Case& game_case : cases) {
    if (game_case.name == name) return &game_case;
  }
  return nullptr;
}

// The keys of `keys` typed as a typist would: a key before the break is read before it (the
// break wins at the next read), and an Esc is followed by a pause longer than the Esc delay.
// The break is the last: the program ends at it, and what follows would be typed to the shell.
void TypeKeys(XTerminal::Session& session, const std::vector<CaseTable::Key>& keys) {
  std::vector<std::string> pending;
  auto flush = [&] {
    if (!pending.empty()) {
      EXPECT_TRUE(session.Type(pending)) << "xdotool failed";
    }
    pending.clear();
  };
  for (const CaseTable::Key& key : keys) {
    std::string symbol;
    ASSERT_TRUE(KeySymbol(key, symbol)) << "no key types " << key.name;
    if (key.is_break) {
      flush();
      XTerminal::SleepMs(200);
    }
    pending.push_back(symbol);
    if (key.is_break) break;
    if (key.name == "Esc") {
      flush();
      XTerminal::SleepMs(300);
    }
  }
  flush();
}

TEST_P(RealTerminalTest, SavesAsThePcAndLeavesTheTerminalAsFound) {
  const XTerminal::Emulator& emulator = kEmulators[GetParam().emulator];
  const std::string& session_name = GetParam().session;
  const CaseTable::LoadResult loaded = CaseTable::LoadCaseFile(kCaseFile);
  ASSERT_EQ(loaded.error, "");
  const Case* found = FindCase(loaded.cases, session_name);
  ASSERT_NE(found, nullptr) << "no case " << session_name << " in " << kCaseFile;
  const Case& game_case = *found;
  SCOPED_TRACE(std::string(kCaseFile) + ":" + std::to_string(game_case.line) + ": case " +
               game_case.name + " in " + emulator.name);

  // What the simulated PC saves for the same keys, all typed ahead.
  const Scratch pc_scratch;
  const std::string& pc_directory = pc_scratch.path;
  ASSERT_EQ(CaseTable::BuildGameDirectory(game_case, pc_directory), "");
  SimCase::PrepareMachine(game_case, game_case.keys.size());
  const SimPc::RunEnd pc_end = SimCase::RunProgramIn(pc_directory);
  ASSERT_TRUE(pc_end.ended) << "the simulated PC's run did not end";
  const int pc_status = SimPc::Machine().exit_status;
  std::vector<uint8_t> pc_bytes;
  const bool pc_saved = CaseTable::ReadProfile(pc_directory, pc_bytes);

  const Scratch session_scratch;
  const std::string& scratch = session_scratch.path;
  const std::string game_directory = scratch + "/game";
  const std::string out = scratch + "/out";
  const std::string home = scratch + "/home";
  for (const std::string& directory : {game_directory, out, home}) {
    ASSERT_EQ(TestSupport::MakeDirectoryAt(directory), "");
  }
  ASSERT_EQ(chmod(home.c_str(), 0700), 0);
  ASSERT_EQ(CaseTable::BuildGameDirectory(game_case, game_directory), "");
  ASSERT_EQ(mkfifo((out + "/release").c_str(), 0600), 0);
  WriteSessionScript(out + "/session.sh", game_directory, out);
  bool ended = false;
  {
    XTerminal::Session session;
    const std::string started = session.Start(emulator, {"bash", out + "/session.sh"}, home);
    ASSERT_EQ(started, "") << emulator.name;
    // The keys go once the program reads raw input: keys typed during its start-up exchange
    // are its to keep, and none typed before are lost to the line discipline. A program that
    // finds no profile file ends without reading any.
    ASSERT_TRUE(XTerminal::WaitUntil(
        [&] {
          return (Exists(out + "/pid") && ReadsRaw(ReadText(out + "/tty"))) ||
                 Exists(out + "/done");
        },
        30000))
        << "the program did not start reading keys";
    TypeKeys(session, game_case.keys);
    ended = XTerminal::WaitUntil([&] { return Exists(out + "/done"); }, 15000);
    if (!ended) {
      // A program that still waits for keys saved nothing; the break ends it, so that the
      // terminal it leaves is still checked.
      EXPECT_TRUE(session.Type({"ctrl+backslash"}));
      ASSERT_TRUE(XTerminal::WaitUntil([&] { return Exists(out + "/done"); }, 15000))
          << "the program did not end at the break";
    }
    // An emulator ends when its shell does; one that misses it (mlterm, now and then) is
    // ended with the session.
    Release(out + "/release");
    session.WaitForExit(5000);
  }

  if (!ended) {
    ExpectCheck("saved bytes", false,
                "the program did not end: it waited for keys after the last one typed");
  } else {
    const std::string status_text = ReadText(out + "/status");
    ExpectCheck("exit status", status_text == std::to_string(pc_status),
                "the simulated PC ends with " + std::to_string(pc_status) + ", the terminal with " +
                    status_text);
    std::vector<uint8_t> saved;
    const bool read = CaseTable::ReadProfile(game_directory, saved);
    auto shown = [](bool is_file, const std::vector<uint8_t>& bytes) {
      return is_file ? "\n" + CaseChecks::HexBytes(bytes) : std::string(" no file\n");
    };
    ExpectCheck("saved bytes", read == pc_saved && saved == pc_bytes,
                "the simulated PC leaves" + shown(pc_saved, pc_bytes) + "the terminal left" +
                    shown(read, saved));
    for (const CaseTable::Checkpoint& checkpoint : game_case.checkpoints) {
      for (const CaseTable::Check& check : checkpoint.checks) {
        if (check.kind != CaseTable::CheckKind::kStamp) continue;
        const std::string stamp = CaseTable::CheckStampKept(game_directory);
        ExpectCheck("stamp", stamp.empty(), stamp);
      }
    }
  }

  // The terminal as the program found it.
  ExpectCheck("terminal settings", ReadText(out + "/stty-after") == ReadText(out + "/stty-before"),
              "stty -g before: " + ReadText(out + "/stty-before") +
                  ", after: " + ReadText(out + "/stty-after"));
  std::map<std::string, std::string> before = ReadReport(out + "/before");
  std::map<std::string, std::string> after = ReadReport(out + "/after");
  ASSERT_FALSE(before.empty()) << "the probe before the run reported nothing";
  ASSERT_FALSE(after.empty()) << "the probe after the run reported nothing";
  // Asked where the emulator answers: DECRQSS for the cursor's style, the keyboard
  // protocol's flags, OSC 12 for the cursor's colour, DECRQM for the forms of the cursor
  // keys and the keypad.
  struct Compared {
    const char* question;
    const char* check;
  };
  constexpr Compared kCompared[] = {{"cursor_style", "cursor style"},
                                    {"kitty_flags", "kitty flags"},
                                    {"cursor_colour", "cursor colour"},
                                    {"cursor_keys", "keypad mode"},
                                    {"keypad", "keypad mode"}};
  for (const Compared& compared : kCompared) {
    const std::string& as_found = before[compared.question];
    if (as_found.empty()) continue;
    ExpectCheck(compared.check, after[compared.question] == as_found,
                std::string(compared.question) + " before: " + as_found +
                    ", after: " + after[compared.question]);
  }
  // The program's start-up questions, asked by the probe as the program asks them, between
  // two cursor reports: where any of their text showed, the cursor moved.
  for (const std::string& shown : {before["questions_shown"], after["questions_shown"]}) {
    ExpectCheck("questions shown", shown == "none",
                "the cursor moved over the questions: " + shown);
  }
  // The main screen: DECRQM where the emulator answers it, else the main screen's saved
  // cursor, which leaving the alternate screen brings back.
  if (!after["alternate_screen"].empty()) {
    ExpectCheck("alternate screen", after["alternate_screen"] == "\\x1B[?1049;2$y",
                "DECRQM 1049 answers " + after["alternate_screen"]);
  } else {
    ExpectCheck("alternate screen", after["saved_cursor"] == before["cursor"],
                "the cursor saved on entering the alternate screen, " + before["cursor"] +
                    ", is not the one the screen shown has saved, " + after["saved_cursor"]);
  }
  // Autowrap: DECRQM where answered; in every emulator the character written past the last
  // column wraps to the next row.
  if (!after["autowrap"].empty()) {
    ExpectCheck("autowrap", after["autowrap"] == "\\x1B[?7;1$y",
                "DECRQM 7 answers " + after["autowrap"]);
  }
  const std::string& column = after["autowrap_column"];
  ExpectCheck("autowrap", column.size() > 3 && column.substr(column.size() - 3) == ";2R",
              "after two characters from the last column the cursor reports " + column);
}

std::vector<SessionParam> AllSessions() {
  const CaseTable::LoadResult loaded = CaseTable::LoadCaseFile(kCaseFile);
  if (!loaded.error.empty()) {
    ADD_FAILURE() << loaded.error;
    return {};
  }
  std::vector<SessionParam> sessions;
  for (const Case& game_case : loaded.cases) {
    bool typed = !game_case.dos_screen_given;
    for (const CaseTable::Key& key : game_case.keys) {
      std::string symbol;
      typed = typed && KeySymbol(key, symbol);
    }
    if (!typed) continue;
    for (size_t emulator = 0; emulator < std::size(kEmulators); ++emulator) {
      sessions.push_back({emulator, game_case.name});
    }
  }
  return sessions;
}

std::string SessionName(const testing::TestParamInfo<SessionParam>& info) {
  std::string name = std::string(kEmulators[info.param.emulator].name) + "_" + info.param.session;
  for (char& ch : name) {
    if (ch == '-') ch = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Emulators, RealTerminalTest, testing::ValuesIn(AllSessions()),
                         SessionName);

}  // namespace
