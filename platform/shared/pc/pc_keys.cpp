#include "platform/shared/pc/pc_keys.h"

#include <stddef.h>

namespace PcKeys {
namespace {

// Index: the ASCII byte. Control bytes are the Ctrl forms of their keys (Ctrl-@ has no
// character code and scan code 3); LF arrives as Enter, DEL as Backspace.
constexpr uint16_t kAscii[128] = {
    0x0300, 0x1E01, 0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,  // 00 ^@ ^A-^G
    0x0E08, 0x0F09, 0x1C0D, 0x250B, 0x260C, 0x1C0D, 0x310E, 0x180F,  // 08 BS Tab LF ^K ^L CR
    0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615, 0x2F16, 0x1117,  // 10 ^P-^W
    0x2D18, 0x1519, 0x2C1A, 0x011B, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,  // 18 ^X-^Z Esc ^\ ^] ^^ ^_
    0x3920, 0x0221, 0x2822, 0x0423, 0x0524, 0x0625, 0x0826, 0x2827,  // 20 space ! " # $ % & '
    0x0A28, 0x0B29, 0x092A, 0x0D2B, 0x332C, 0x0C2D, 0x342E, 0x352F,  // 28 ( ) * + , - . /
    0x0B30, 0x0231, 0x0332, 0x0433, 0x0534, 0x0635, 0x0736, 0x0837,  // 30 0-7
    0x0938, 0x0A39, 0x273A, 0x273B, 0x333C, 0x0D3D, 0x343E, 0x353F,  // 38 8 9 : ; < = > ?
    0x0340, 0x1E41, 0x3042, 0x2E43, 0x2044, 0x1245, 0x2146, 0x2247,  // 40 @ A-G
    0x2348, 0x1749, 0x244A, 0x254B, 0x264C, 0x324D, 0x314E, 0x184F,  // 48 H-O
    0x1950, 0x1051, 0x1352, 0x1F53, 0x1454, 0x1655, 0x2F56, 0x1157,  // 50 P-W
    0x2D58, 0x1559, 0x2C5A, 0x1A5B, 0x2B5C, 0x1B5D, 0x075E, 0x0C5F,  // 58 X Y Z [ \ ] ^ _
    0x2960, 0x1E61, 0x3062, 0x2E63, 0x2064, 0x1265, 0x2166, 0x2267,  // 60 ` a-g
    0x2368, 0x1769, 0x246A, 0x256B, 0x266C, 0x326D, 0x316E, 0x186F,  // 68 h-o
    0x1970, 0x1071, 0x1372, 0x1F73, 0x1474, 0x1675, 0x2F76, 0x1177,  // 70 p-w
    0x2D78, 0x1579, 0x2C7A, 0x1A7B, 0x2B7C, 0x1B7D, 0x297E, 0x0E08,  // 78 x y z { | } ~ DEL
};
static_assert(sizeof(kAscii) / sizeof(kAscii[0]) == 128, "one key word per ASCII byte");

// Scan codes by key and modifier: plain, Shift, Ctrl, Alt.
constexpr uint8_t kExtendedScan[kExtendedCount][kModifierCount] = {
    {71, 71, 119, 151},    // Home
    {72, 72, 141, 152},    // Up
    {73, 73, 132, 153},    // PgUp
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {79, 79, 117, 159},    // End
    {80, 80, 145, 160},    // Down
    {81, 81, 118, 161},    // PgDn
    {82, 82, 146, 162},    // Ins
    {83, 83, 147, 163},    // Del
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {15, 15, 148, 165},    // Shift-Tab (Ctrl-Tab, Alt-Tab)
};

constexpr uint8_t kScanOne = 0x02;
constexpr uint8_t kScanEquals = 0x0D;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanSpace = 0x39;
constexpr uint8_t kLastMainBlockScan = 0x35;  // the / key
constexpr uint8_t kAltDigitRowOffset = 0x76;  // Alt-1 is scan code 0x78 ... Alt-= 0x83

}  // namespace

uint16_t AsciiKeyWord(uint8_t ascii) { return kAscii[ascii & 0x7F]; }

uint16_t ExtendedKeyWord(Extended key, Modifier modifier) {
  return static_cast<uint16_t>(kExtendedScan[key][modifier] << 8);
}

uint16_t AltKeyWord(uint16_t key_word) {
  const uint8_t character = static_cast<uint8_t>(key_word & 0xFF);
  const uint8_t scan = static_cast<uint8_t>(key_word >> 8);
  if (character == 0) {
    for (size_t key = 0; key < kExtendedCount; ++key) {
      for (size_t modifier = 0; modifier < kModifierCount; ++modifier) {
        if (kExtendedScan[key][modifier] == scan) {
          return static_cast<uint16_t>(kExtendedScan[key][kAlt] << 8);
        }
      }
    }
    return 0;
  }
  if (scan == 0) return 0;  // a character typed without a key of its own
  if (scan >= kScanOne && scan <= kScanEquals) {
    return static_cast<uint16_t>((scan + kAltDigitRowOffset) << 8);
  }
  if (scan == kScanTab) return ExtendedKeyWord(kBackTab, kAlt);
  if (scan == kScanSpace) return kSpace;  // Alt-Space keeps its character
  // Esc, Backspace, Enter, the letters and the punctuation keys: the scan code alone.
  if (scan <= kLastMainBlockScan) return static_cast<uint16_t>(scan << 8);
  return 0;
}

}  // namespace PcKeys
