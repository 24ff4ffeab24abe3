// The keyboard BIOS, the break key, the speaker and the delay in the page: the page queues
// key words (bmedit_key) while the program runs or waits; a read with nothing queued waits
// for the page.
#include "platform/platform.h"
#include "platform/web/web_host.h"
#include "platform/web/web_input.h"

namespace {

constexpr uint32_t kQueueCapacity = 64;

struct Keyboard {
  uint16_t words[kQueueCapacity];
  uint32_t first;
  uint32_t count;
  bool break_armed;
  bool break_flag;
  bool break_reported;
};

Keyboard g_keyboard;

uint16_t TakeKey() {
  const uint16_t word = g_keyboard.words[g_keyboard.first];
  g_keyboard.first = (g_keyboard.first + 1) % kQueueCapacity;
  --g_keyboard.count;
  return word;
}

}  // namespace

namespace WebInput {

bool QueueKeyWord(uint16_t key_word) {
  if (g_keyboard.count == kQueueCapacity) return false;
  g_keyboard.words[(g_keyboard.first + g_keyboard.count) % kQueueCapacity] = key_word;
  ++g_keyboard.count;
  return true;
}

void PressBreak() {
  if (g_keyboard.break_armed) g_keyboard.break_flag = true;
}

uint32_t QueuedKeys() { return g_keyboard.count; }

}  // namespace WebInput

namespace Platform {

void ArmBreakKey() { g_keyboard.break_armed = true; }

bool BreakKeyPending() { return g_keyboard.break_flag; }

// The break is reported once by a 0 key word; the keys still queued then come out without
// waiting, so that the break path can empty the queue.
uint16_t ReadKeyWord() {
  for (;;) {
    if (g_keyboard.break_flag) {
      if (!g_keyboard.break_reported) {
        g_keyboard.break_reported = true;
        return 0;
      }
      return g_keyboard.count > 0 ? TakeKey() : 0;
    }
    if (g_keyboard.count > 0) return TakeKey();
    host_wait_key();
  }
}

bool KeyAvailable() { return g_keyboard.count > 0; }

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz > 18) host_tone(frequency_hz);
}

void ToneOff() { host_tone(0); }

void WaitMs(uint16_t milliseconds) { host_wait_ms(milliseconds); }

}  // namespace Platform
