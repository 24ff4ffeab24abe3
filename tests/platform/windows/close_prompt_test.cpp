// When the end waits for a key: only in a console window of the program's own.
#include "platform/windows/close_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/windows/console_keys.h"

namespace {

struct PromptCase {
  const char* what;
  uint32_t console_processes;
  bool input_is_console;
  bool output_is_console;
  bool wanted;
};

const PromptCase kCases[] = {
    {"a double click: the console is the program's alone", 1, true, true, true},
    {"from a Command Prompt: the shell shares the console", 2, true, true, false},
    {"from a shell inside another program's console", 3, true, true, false},
    {"the count unknown (the call failed)", 0, true, true, false},
    {"standard output into a file", 1, true, false, false},
    {"standard input from a file", 1, false, true, false},
    {"both redirected", 1, false, false, false},
};

TEST(ClosePrompt, WaitsOnlyInAConsoleOfItsOwnWithNothingRedirected) {
  for (const PromptCase& test : kCases) {
    EXPECT_EQ(
        ClosePrompt::Wanted(test.console_processes, test.input_is_console, test.output_is_console),
        test.wanted)
        << test.what;
  }
}

// The keys that do not end the wait alone, and some that do.
TEST(ClosePrompt, AModifierOrLockAloneIsNoKeyPress) {
  constexpr uint16_t kModifiers[] = {0x10, 0x11, 0x12, 0xA0, 0xA5, 0x5B, 0x5C, 0x14, 0x90, 0x91};
  constexpr uint16_t kKeys[] = {0x0D, 0x1B, 0x20, 0x41, 0x70, 0x25};
  for (const uint16_t modifier : kModifiers) {
    EXPECT_TRUE(ConsoleKeys::IsModifierOnly(modifier)) << modifier;
  }
  for (const uint16_t key : kKeys) {
    EXPECT_FALSE(ConsoleKeys::IsModifierOnly(key)) << key;
  }
}

// What the prompt adds after a run, by the run's status and the open's outcome (Win32 errors:
// 2 file not found, 5 access denied, 32 sharing violation, 33 lock violation).
TEST(ClosePrompt, TheHintFollowsWhatTheOpenMet) {
  using ClosePrompt::Hint;
  struct HintCase {
    const char* what;
    uint8_t status;
    bool tried;
    uint16_t error;
    bool read_only;
    Hint hint;
  };
  const HintCase kHints[] = {
      {"no file where it looked", 0, false, 0, false, Hint::kWrongFolder},
      {"opened", 0, true, 0, false, Hint::kNone},
      {"read-only", 0, true, 5, true, Hint::kReadOnly},
      {"held by the game", 0, true, 32, false, Hint::kInUse},
      {"locked by another program", 0, true, 33, false, Hint::kInUse},
      {"its permissions", 0, true, 5, false, Hint::kAccessDenied},
      {"a cause it cannot tell", 0, true, 1392, false, Hint::kNone},
      {"the break before any open", 255, false, 0, false, Hint::kNone},
      {"a runtime error of the open file", 5, true, 0, false, Hint::kNone},
  };
  for (const HintCase& test : kHints) {
    EXPECT_EQ(ClosePrompt::HintAfterRun(test.status, test.tried, test.error, test.read_only),
              test.hint)
        << test.what;
  }
}

// Each hint in whole lines of the console's 80 columns (a long folder goes on over the next).
TEST(ClosePrompt, TheHintsAreWholeLinesOfEightyColumns) {
  using ClosePrompt::Hint;
  for (const Hint hint : {Hint::kWrongFolder, Hint::kReadOnly, Hint::kInUse, Hint::kAccessDenied}) {
    const ClosePrompt::HintText text = ClosePrompt::TextOf(hint);
    const std::string folder = hint == Hint::kWrongFolder ? "C:\\Games" : "";
    const std::string lines = std::string(text.before_folder) + folder + text.after_folder;
    SCOPED_TRACE(lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n");
    for (size_t start = 0; start < lines.size();) {
      const size_t end = lines.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      EXPECT_LE(end - start, 79u) << lines.substr(start, end - start);
      start = end + 2;
    }
  }
  EXPECT_STREQ(ClosePrompt::TextOf(Hint::kNone).before_folder, "");
}

}  // namespace
