// The files through which the DOS test runner and its driver program (DRIVER.COM) talk.
//
// The runner writes CASE.BIN into a case's result directory; the driver reads it, prepares
// the display, runs the program under test with the scripted keys and writes RESULT.BIN next
// to it. Both sides are little-endian x86 and lay these structures out alike.
#pragma once

#include <stdint.h>

namespace DriverProtocol {

constexpr uint16_t kScreenBytes = 4000;
constexpr uint16_t kMaxKeys = 2048;
constexpr uint16_t kMaxSnapshots = 7;
constexpr uint16_t kStdoutCapacity = 1024;
constexpr uint32_t kTimerClockHz = 1193182;  // the PC's timer input, 65536 clocks a BIOS tick

// A key script entry that is no key word: the Ctrl-Break key, delivered through INT 1Bh with
// DS=0040h as the BIOS keyboard handler does, followed by an empty key word in the queue.
constexpr uint16_t kBreakEntry = 0xFFFF;
constexpr uint8_t kKeepMode = 0xFF;  // video_mode: leave the display in its current mode

struct CaseFile {
  char magic[4];  // "BMC1"
  uint8_t video_mode;
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint8_t cursor_start_line;
  uint8_t cursor_end_line;
  uint8_t border;
  uint8_t mouse_driver;  // 0: the INT 33h vector is null while the program runs
  uint8_t reserved;
  uint16_t key_count;
  uint16_t snapshot_count;
  // Take a snapshot when the program waits for a key after the first snapshot_keys[i] keys.
  uint16_t snapshot_keys[kMaxSnapshots];
  uint16_t reserved2;
  uint8_t screen[kScreenBytes];  // shown at the start, in display memory of the mode
  uint16_t keys[kMaxKeys];       // key_count entries are used
};
static_assert(sizeof(CaseFile) == 32 + kScreenBytes + 2 * kMaxKeys);

// How the keys ran out: the program read more keys than the script holds.
enum RanOut : uint8_t {
  kKeysSufficed = 0,
  kServedControlC = 1,      // the first extra read got Ctrl-C
  kServedControlBreak = 2,  // the second got Ctrl-Break
  kGaveUp = 3               // the third ended the program with exit code kGaveUpStatus
};
constexpr uint8_t kGaveUpStatus = 0xFE;

struct Display {
  uint8_t video_mode;
  uint8_t cursor_row;
  uint8_t cursor_column;
  uint8_t cursor_start_line;
  uint8_t cursor_end_line;
  uint8_t speaker_port;  // port 61h: bits 0 and 1 set while a tone sounds
  uint16_t key_count;    // for a snapshot: the keys the program had read
  uint8_t screen[kScreenBytes];
};
static_assert(sizeof(Display) == 8 + kScreenBytes);

// Bits of vectors_kept: the vector was the same when the program called INT 21h 4Ch as before
// the run (none is set when it ended otherwise).
constexpr uint8_t kKeptBreakVector = 0x01;          // INT 1Bh
constexpr uint8_t kKeptControlCVector = 0x02;       // INT 23h
constexpr uint8_t kKeptCriticalErrorVector = 0x04;  // INT 24h

struct ResultFile {
  char magic[4];        // "BMR1"
  uint16_t exec_error;  // 0: the program ran; otherwise the error of INT 21h 4Bh
  uint8_t exit_code;    // INT 21h 4Dh: AL
  uint8_t exit_kind;    // INT 21h 4Dh: AH, 0 for a normal end
  uint8_t border;       // INT 10h 1008h after the run
  uint8_t reserved;
  uint8_t vectors_kept;
  uint8_t ran_out;     // RanOut
  uint16_t keys_read;  // key words taken from the script by reads
  uint16_t snapshot_count;
  uint16_t stdout_length;  // bytes written to handle 1; at most kStdoutCapacity are kept
  uint16_t reserved2;
  // Timer clocks (1,193,182 a second, kTimerClockHz) from the program's start: to its end, to
  // its first key read (the first screen is shown), and to its read of the script's last
  // key; and the most clocks between two key reads (the slowest answer to a key).
  uint32_t run_clocks;
  uint32_t first_read_clocks;
  uint32_t last_key_clocks;
  uint32_t slowest_key_clocks;
  uint8_t stdout_bytes[kStdoutCapacity];
  Display final_display;
  Display snapshots[kMaxSnapshots];
};
static_assert(sizeof(ResultFile) == 36 + kStdoutCapacity + (1 + kMaxSnapshots) * sizeof(Display));

}  // namespace DriverProtocol
