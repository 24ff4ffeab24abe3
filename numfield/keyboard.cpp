#include "numfield/keyboard.h"

#include "platform/platform.h"

namespace NumField {
namespace {

// The scan code of a key without a character code, handed out by the call after the one that
// returned 0 for it.
uint8_t g_pending_scan = 0;
bool g_scan_pending = false;

constexpr uint8_t kBreakStatus = 255;
constexpr uint8_t kBreakEcho[] = {'^', 'C', '\r', '\n'};

// What DOS does on Ctrl-Break at a key read: the typed-ahead keys are thrown away, "^C" goes
// to the console at the cursor, and the program ends at once, nothing restored.
[[noreturn]] void StopOnBreak() {
  while (Platform::KeyAvailable()) Platform::ReadKeyWord();
  Platform::WriteStandardOutput(kBreakEcho, sizeof kBreakEcho);
  Platform::EndProgram(kBreakStatus);
}

}  // namespace

uint8_t ReadKeyCode() {
  if (g_scan_pending) {
    g_scan_pending = false;
    return g_pending_scan;
  }
  // The break key may have been pressed while nothing was reading (the flag is already set)
  // or arrive while the read waits (the BIOS then hands back an empty key word).
  if (Platform::BreakKeyPending()) StopOnBreak();
  const uint16_t key_word = Platform::ReadKeyWord();
  if (Platform::BreakKeyPending()) StopOnBreak();
  const uint8_t character = static_cast<uint8_t>(key_word & 0xFF);
  if (character == 0) {
    g_pending_scan = static_cast<uint8_t>(key_word >> 8);
    g_scan_pending = true;
  }
  return character;
}

void ResetKeyboard() {
  g_pending_scan = 0;
  g_scan_pending = false;
}

}  // namespace NumField
