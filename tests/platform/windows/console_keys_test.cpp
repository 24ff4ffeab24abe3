// Key events as the Windows console delivers them, to the BIOS key words the core reads.
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ConsoleKeys::KeyEvent;

// dwControlKeyState bits.
constexpr uint32_t kRightAlt = 0x0001;
// Alt drops the character and may change the scan code: Alt-X is 0x2D00, Alt-1 is 0x7800. Right
// Alt together with Left Ctrl is AltGr and must keep the character, as '@' on scan code 0x10 gives
// 0x1040.
constexpr uint32_t kLeftAlt = 0x0002;
// With Ctrl a letter keeps its scan code, but the arrows and End change theirs: Left goes from
// 0x4B to 0x73, End from 0x4F to 0x75.
constexpr uint32_t kLeftCtrl = 0x0008;
constexpr uint32_t kShift = 0x0010;
constexpr uint32_t kNumLock = 0x0020;
// Tells the separate navigation keys from the keypad's, which share scan codes. With Alt held this
// decides the result: Up with this bit gives 0x9800, while End without it is a keypad digit being
// composed and gives nothing.
constexpr uint32_t kEnhanced = 0x0100;

// The expected words are a list because one event can give none (a lone Shift), one, or several (a
// repeat count of 3 gives three equal words).
struct KeyCase {
  const char* what;
  KeyEvent event;
  std::vector<uint16_t> words;
};

// A key press with a repeat count of 1. Rows that need a release or another count build the
// KeyEvent themselves.
KeyEvent Down(uint16_t virtual_key, uint16_t scan, uint16_t character, uint32_t state = 0) {
  return KeyEvent{true, 1, virtual_key, scan, character, state};
}

// Some rows differ in one field only, and that field is the point: Esc is found by character, scan
// code or virtual key alone. Releases give nothing except that of Alt (0x12) carrying a composed
// character. A surrogate pair arrives as two events, so the first half gives '?' and the second
// nothing; otherwise one character would type two.
const KeyCase kCases[] = {
    {"a letter: its scan code and character", Down(0x41, 0x1E, 'a'), {0x1E61}},
    {"a capital with Shift", Down(0x41, 0x1E, 'A', kShift), {0x1E41}},
    {"a digit", Down(0x35, 0x06, '5'), {0x0635}},
    {"Shift-1 types !", Down(0x31, 0x02, '!', kShift), {0x0221}},
    {"Enter", Down(0x0D, 0x1C, '\r'), {0x1C0D}},
    {"the keypad's Enter is Enter", Down(0x0D, 0x1C, '\r', kEnhanced), {0x1C0D}},
    {"Backspace", Down(0x08, 0x0E, 8), {0x0E08}},
    {"Tab", Down(0x09, 0x0F, 9), {0x0F09}},
    {"Shift-Tab has no character", Down(0x09, 0x0F, 9, kShift), {0x0F00}},
    {"Esc with its character", Down(0x1B, 0x01, 0x1B), {0x011B}},
    {"Esc without a character (some consoles)", Down(0x1B, 0x01, 0), {0x011B}},
    {"Esc known by its virtual key alone", Down(0x1B, 0, 0), {0x011B}},
    {"Ctrl-C is a key, not the break", Down(0x43, 0x2E, 3, kLeftCtrl), {0x2E03}},
    {"Ctrl-A", Down(0x41, 0x1E, 1, kLeftCtrl), {0x1E01}},
    {"Up", Down(0x26, 0x48, 0, kEnhanced), {0x4800}},
    {"Home", Down(0x24, 0x47, 0, kEnhanced), {0x4700}},
    {"End", Down(0x23, 0x4F, 0, kEnhanced), {0x4F00}},
    {"PgDn", Down(0x22, 0x51, 0, kEnhanced), {0x5100}},
    {"Del", Down(0x2E, 0x53, 0, kEnhanced), {0x5300}},
    {"Ins", Down(0x2D, 0x52, 0, kEnhanced), {0x5200}},
    {"Ctrl-Left", Down(0x25, 0x4B, 0, kEnhanced | kLeftCtrl), {0x7300}},
    {"Ctrl-End", Down(0x23, 0x4F, 0, kEnhanced | kLeftCtrl), {0x7500}},
    {"Shift-Up is Up", Down(0x26, 0x48, 0, kEnhanced | kShift), {0x4800}},
    {"Alt-Up", Down(0x26, 0x48, 0, kEnhanced | kLeftAlt), {0x9800}},
    {"F1", Down(0x70, 0x3B, 0), {0x3B00}},
    {"F11's BIOS scan code is not its key's", Down(0x7A, 0x57, 0), {0x8500}},
    {"Shift-F2", Down(0x71, 0x3C, 0, kShift), {0x5500}},
    {"Alt-X: the letter's scan code alone", Down(0x58, 0x2D, 'x', kLeftAlt), {0x2D00}},
    {"Alt-1", Down(0x31, 0x02, '1', kLeftAlt), {0x7800}},
    {"Alt-Esc", Down(0x1B, 0x01, 0x1B, kLeftAlt), {0x0100}},
    {"AltGr types its character as a plain key",
     Down(0x51, 0x10, '@', kRightAlt | kLeftCtrl),
     {0x1040}},
    {"the keypad's 7 with Num Lock", Down(0x67, 0x47, '7', kNumLock), {0x4737}},
    {"the keypad's minus", Down(0x6D, 0x4A, '-', kNumLock), {0x4A2D}},
    {"the keypad's 8 without Num Lock is Up", Down(0x26, 0x48, 0), {0x4800}},
    {"a glyph typed without a key: its code page 437 character", Down(0, 0, 0x2592), {0x00B1}},
    {"an accented letter on its key", Down(0xDE, 0x28, 0x00E9), {0x2882}},
    {"ASCII without a scan code takes the US key's", Down(0, 0, 'q'), {0x1071}},
    {"a character code page 437 lacks is ?", Down(0, 0, 0x20AC), {0x353F}},
    {"the first half of a surrogate pair is ?", Down(0, 0, 0xD83D), {0x353F}},
    {"the second half types nothing more", Down(0, 0, 0xDE00), {}},
    {"a repeated key types each time",
     KeyEvent{true, 3, 0x28, 0x50, 0, kEnhanced},
     {0x5000, 0x5000, 0x5000}},
    {"Shift alone", Down(0x10, 0x2A, 0, kShift), {}},
    {"Ctrl alone", Down(0x11, 0x1D, 0, kLeftCtrl), {}},
    {"Alt alone", Down(0x12, 0x38, 0, kLeftAlt), {}},
    {"Caps Lock", Down(0x14, 0x3A, 0), {}},
    {"the Windows key", Down(0x5B, 0x5B, 0, kEnhanced), {}},
    {"Ctrl-Break arrives as the break event, not as a key", Down(0x03, 0x46, 3, kLeftCtrl), {}},
    {"a release types nothing", KeyEvent{false, 1, 0x41, 0x1E, 'a', 0}, {}},
    {"Alt with the keypad composes: the digits type nothing",
     Down(0x61, 0x4F, 0, kLeftAlt | kNumLock),
     {}},
    {"the digits without Num Lock neither", Down(0x23, 0x4F, 0, kLeftAlt), {}},
    {"Alt released after composing types the character, with no scan code",
     KeyEvent{false, 1, 0x12, 0x38, 0x2592, 0},
     {0x00B1}},
    {"a key the PC has no word for", Down(0x2C, 0x37, 0, kEnhanced), {}},
};

// GoogleTest (and CTest's test names) show a case by what it is, not by its bytes.
void PrintTo(const KeyCase& key_case, std::ostream* out) { *out << key_case.what; }

// Each row becomes a test of its own, so it can fail or be run separately.
class KeyWordsTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyWordsTest, GivesTheBiosKeyWords) {
  const KeyCase& key_case = GetParam();
  uint16_t words[8] = {};
  // The buffer holds more words than any row expects, so surplus words would show up in the
  // comparison. Only the first count entries are compared, as the rest keep their zeros.
  const uint8_t count = ConsoleKeys::KeyWords(key_case.event, words, 8);
  EXPECT_EQ(std::vector<uint16_t>(words, words + count), key_case.words) << key_case.what;
}

// ValuesIn copies the rows, and PrintTo supplies the text shown for each.
INSTANTIATE_TEST_SUITE_P(ConsoleKeys, KeyWordsTest, testing::ValuesIn(kCases));

// The capacity limits both what is written and what is returned: five repeats of 'a' into two
// places return 2, and no room returns 0. The caller therefore can't tell from the count that
// words were dropped.
TEST(KeyWordsCapacity, ARepeatBeyondTheRoomIsCutToIt) {
  uint16_t words[2] = {};
  const KeyEvent event{true, 5, 0x41, 0x1E, 'a', 0};
  EXPECT_EQ(ConsoleKeys::KeyWords(event, words, 2), 2);
  EXPECT_EQ(ConsoleKeys::KeyWords(event, words, 0), 0);
}

}  // namespace
