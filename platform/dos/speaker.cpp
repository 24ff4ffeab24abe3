// The PC speaker (timer channel 2, ports 42h, 43h and 61h) and the millisecond busy wait.
#include "platform/dos/dos_process.h"
#include "platform/dos/real_mode.h"
#include "platform/platform.h"

namespace {

constexpr uint32_t kTimerClockHz = 1193181;
// At 18 Hz and below the divisor no longer fits the timer's 16-bit counter.
constexpr uint16_t kLowestFrequencyHz = 19;
constexpr uint16_t kTimerCommandPort = 0x43;
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kSpeakerPort = 0x61;
constexpr uint8_t kChannel2SquareWave = 0xB6;  // channel 2, low then high byte, mode 3
constexpr uint8_t kSpeakerBits = 0x03;         // gate timer channel 2, drive the speaker

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kTickCountOffset = 0x006C;
// 65536 timer periods of 1/1193181 s: 54.925 ms, taken as 55.
constexpr uint32_t kTickMs = 55;

uint32_t g_rounds_per_ms = 1;
// WaitMs watches this byte, which never changes, so that its rounds cost what the calibration
// rounds cost while they watch the clock tick.
const volatile uint8_t g_steady_byte = 0;

// Runs up to `rounds` rounds, each reading the byte at segment:offset, and stops early when
// that byte differs from `expected`. Returns the rounds not run.
uint32_t Spin(uint32_t rounds, uint16_t segment, uint16_t offset, uint8_t expected) {
  if (rounds == 0) return 0;
  asm volatile(
      "movw %w[segment], %%fs\n"
      "1:\n\t"
      "cmpb %%fs:(%k[offset]), %b[expected]\n\t"
      "jne 2f\n\t"
      "decl %[rounds]\n\t"
      "jnz 1b\n"
      "2:"
      : [rounds] "+r"(rounds)
      : [segment] "r"(segment), [offset] "r"(uint32_t{offset}), [expected] "q"(expected)
      : "memory", "cc");
  return rounds;
}

uint8_t ClockTick() { return RealMode::ReadFarByte(kBiosDataSegment, kTickCountOffset); }

uint16_t DataSegment() {
  uint16_t segment;
  asm("movw %%ds, %w0" : "=r"(segment));
  return segment;
}

}  // namespace

namespace DosProcess {

void CalibrateDelay() {
  // Start on a tick edge, then count the rounds until the next one.
  const uint8_t before = ClockTick();
  while (ClockTick() == before) {
  }
  constexpr uint32_t kMostRounds = 0xFFFFFFFF;
  const uint32_t left = Spin(kMostRounds, kBiosDataSegment, kTickCountOffset, ClockTick());
  const uint32_t per_ms = (kMostRounds - left) / kTickMs;
  g_rounds_per_ms = per_ms == 0 ? 1 : per_ms;
}

}  // namespace DosProcess

namespace Platform {

void ToneOn(uint16_t frequency_hz) {
  if (frequency_hz < kLowestFrequencyHz) return;
  const uint16_t divisor = static_cast<uint16_t>(kTimerClockHz / frequency_hz);
  RealMode::OutPort(kTimerCommandPort, kChannel2SquareWave);
  RealMode::OutPort(kTimerChannel2Port, static_cast<uint8_t>(divisor));
  RealMode::OutPort(kTimerChannel2Port, static_cast<uint8_t>(divisor >> 8));
  RealMode::OutPort(kSpeakerPort, RealMode::InPort(kSpeakerPort) | kSpeakerBits);
}

void ToneOff() {
  RealMode::OutPort(kSpeakerPort,
                    static_cast<uint8_t>(RealMode::InPort(kSpeakerPort) & ~kSpeakerBits));
}

void WaitMs(uint16_t milliseconds) {
  const uint16_t segment = DataSegment();
  const uint16_t offset = RealMode::Offset(const_cast<const uint8_t*>(&g_steady_byte));
  for (uint16_t i = 0; i < milliseconds; ++i) Spin(g_rounds_per_ms, segment, offset, 0);
}

}  // namespace Platform
