// build/bmedit's closing lines in every way of being in GNU screen and tmux: a real GNU
// screen (and a tmux inside it) in the pane of a private tmux server. Whatever TERM, STY and
// TMUX say, the end shows the title and the result line once, each on a line of its own,
// the prompt on the next line and nothing of the form; where the alternate screen works the
// shell's screen comes back above them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/game_dir.h"
#include "tests/terminal/terminal_run.h"

namespace {

using E2e::ProgramRun;
using E2e::RunOptions;

constexpr const char* kShellLine = "a line the shell wrote";
constexpr const char* kTitle = "Blastmoor v1.0 - SaveGame Editor";
constexpr const char* kSaved = "SaveGame successfully updated, enjoy!";

// The terminal in front of the program, inside the test's tmux pane.
enum class Front {
  kTmux,               // the pane itself
  kScreen,             // GNU screen as installed: its alternate screen off
  kScreenAltscreenOn,  // GNU screen with "altscreen on" in its screenrc
  kTmuxInsideScreen,   // a tmux of its own inside GNU screen: STY is inherited
};

struct Way {
  const char* name;
  Front front;
  const char* prefix;      // before the program on its command line
  bool shell_screen_back;  // the alternate screen works: the shell's line stays above
};

const Way kWays[] = {
    // GNU screen started inside tmux: TMUX is inherited, and TERM says "screen".
    {"screen_with_tmux_inherited", Front::kScreen, "LC_ALL=C.UTF-8", false},
    {"screens_own_shell", Front::kScreen, "env -u TMUX LC_ALL=C.UTF-8", false},
    // Over ssh from a screen window: its TERM, no STY, no TMUX.
    {"screen_over_ssh", Front::kScreen,
     "env -u TMUX -u STY TERM=screen.xterm-256color LC_ALL=C.UTF-8", false},
    {"screen_over_ssh_term_screen", Front::kScreen, "env -u TMUX -u STY TERM=screen LC_ALL=C.UTF-8",
     false},
    {"screen_altscreen_on", Front::kScreenAltscreenOn, "env -u TMUX LC_ALL=C.UTF-8", true},
    {"screen_altscreen_on_over_ssh", Front::kScreenAltscreenOn,
     "env -u TMUX -u STY TERM=screen LC_ALL=C.UTF-8", true},
    {"tmux", Front::kTmux, "LC_ALL=C.UTF-8", true},
    {"tmux_over_ssh", Front::kTmux, "env -u TMUX LC_ALL=C.UTF-8", true},
    // tmux inside GNU screen, the STY that tmux inherited set as well.
    {"tmux_with_sty_inherited", Front::kTmux, "STY=4242.pts-1.host LC_ALL=C.UTF-8", true},
    {"tmux_with_term_linux", Front::kTmux, "TERM=linux LC_ALL=C.UTF-8", true},
    {"tmux_inside_screen", Front::kTmuxInsideScreen, "LC_ALL=C.UTF-8", true},
    {"tmux_inside_screen_over_ssh", Front::kTmuxInsideScreen,
     "env -u TMUX -u STY TERM=screen LC_ALL=C.UTF-8", true},
};

// The test's name in failure messages instead of the bytes of the row.
void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
}

// The screenrc, GNU screen's sockets and the inner tmux's configuration, in a directory of
// their own; the inner tmux server is ended with it.
class FrontSetup {
 public:
  explicit FrontSetup(Front front) : directory_(TestSupport::MakeScratchDirectory()) {
    if (front == Front::kTmux) return;
    const std::string sockets = directory_ + "/sockets";
    mkdir(sockets.c_str(), 0700);  // GNU screen wants it private
    // autodetach off: when the test's tmux server ends, screen ends too, not detached.
    std::string rc = "startup_message off\nautodetach off\nvbell off\n";
    if (front == Front::kScreenAltscreenOn) rc += "altscreen on\n";
    WriteText(directory_ + "/screenrc", rc);
    wrapper_ = "env SCREENDIR='" + sockets + "' screen -c '" + directory_ + "/screenrc'";
    if (front == Front::kTmuxInsideScreen) {
      WriteText(directory_ + "/tmux.conf", "set -g status off\n");
      inner_tmux_ = "bmedit-inner-" + std::to_string(getpid()) + "-" +
                    directory_.substr(directory_.rfind('/') + 1);
      wrapper_ += " env -u TMUX tmux -u -L '" + inner_tmux_ + "' -f '" + directory_ +
                  "/tmux.conf' new-session";
    }
  }
  ~FrontSetup() {
    if (!inner_tmux_.empty()) {
      const std::string kill = "tmux -L '" + inner_tmux_ + "' kill-server 2>/dev/null";
      if (system(kill.c_str()) != 0) {
        // Already gone with GNU screen.
      }
    }
    TestSupport::RemoveDirectoryTree(directory_);
  }
  FrontSetup(const FrontSetup&) = delete;
  FrontSetup& operator=(const FrontSetup&) = delete;

  const std::string& wrapper() const { return wrapper_; }

 private:
  std::string directory_;
  std::string wrapper_;
  std::string inner_tmux_;
};

class ClosingLinesTest : public testing::TestWithParam<Way> {};

TEST_P(ClosingLinesTest, EndWithTheTitleAndTheResultOnceAndThePromptBelow) {
  const Way& way = GetParam();
  TestSupport::GameDir game;
  game.WriteProfile(std::vector<uint8_t>(71, 3));
  FrontSetup front(way.front);
  RunOptions options;
  options.prefix = way.prefix;
  options.before = std::string("printf '%s\\n' '") + kShellLine + "'";
  options.wrapper = front.wrapper();
  ProgramRun run(game.Path(), options);
  ASSERT_TRUE(run.WaitForText(11, 46, "Higher Limit = ")) << run.Row(11);
  run.tmux().SendKeys({"Escape"});
  ASSERT_TRUE(run.WaitForEnd());
  EXPECT_EQ(run.ExitStatus(), 0);
  EXPECT_EQ(run.SttyAfter(), run.SttyBefore());

  std::vector<std::string> expected;
  if (way.shell_screen_back) expected.push_back(kShellLine);
  expected.push_back(kTitle);
  expected.push_back(kSaved);
  const int prompt_row = static_cast<int>(expected.size());
  // The pane shows what the terminal inside it shows once it has drawn the end.
  run.WaitUntil([&] { return run.Row(prompt_row - 1) == kSaved; });
  std::vector<std::string> rows = run.tmux().Rows();
  rows.resize(25);
  expected.resize(25);
  EXPECT_EQ(rows, expected);
  const E2e::PaneState state = run.tmux().State();
  EXPECT_EQ(state.cursor_x, 0);
  EXPECT_EQ(state.cursor_y, prompt_row);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingLinesTest, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<Way>& way) { return way.param.name; });

}  // namespace
