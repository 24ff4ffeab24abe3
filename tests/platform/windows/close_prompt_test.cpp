// When the end waits for a key: only in a console window of the program's own; and why the
// save file was not opened.
#include "platform/windows/close_prompt.h"

#include <gtest/gtest.h>

#include "platform/windows/console_keys.h"
#include "platform/windows/refusal_rule.h"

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

// Why an open was refused, by its Win32 error (5 access denied, 19 write protect, 32 sharing
// violation, 33 lock violation) and the file's read-only attribute.
TEST(WindowsRefusal, TheReasonFollowsWhatTheOpenMet) {
  using AfterRun::Reason;
  struct RefusalCase {
    const char* what;
    uint32_t error;
    bool read_only;
    Reason reason;
  };
  const RefusalCase kRefusals[] = {
      {"read-only", 5, true, Reason::kReadOnlyFile},
      {"its permissions", 5, false, Reason::kPermissions},
      {"a write-protected disk", 19, false, Reason::kReadOnlyMedium},
      {"held by the game", 32, false, Reason::kInUse},
      {"locked by another program", 33, false, Reason::kInUse},
      {"a cause it cannot tell", 1392, false, Reason::kCannotOpen},
      {"another cause of a read-only file", 1392, true, Reason::kCannotOpen},
  };
  for (const RefusalCase& test : kRefusals) {
    EXPECT_EQ(WindowsRefusal::Of(test.error, test.read_only), test.reason) << test.what;
  }
}

}  // namespace
