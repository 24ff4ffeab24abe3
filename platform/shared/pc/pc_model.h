// The PC that a platform plays when it is not one: display memory of both text segments, the
// BIOS data area's video mode and column count, the cursor, the border, the keyboard queue
// with the break flag, the BIOS teletype and the lines a console would show at the end; and
// the PC's key words and glyphs (pc_keys.h, cp437.h).
//
// The model keeps no state of its own: it works on the State that the platform attaches, so
// that a platform can place it where it needs it (memory shared with forked children, a
// static one, the memory of a web page). Nothing here allocates, needs a constructor or
// calls a library: every platform links it, also those without a C library.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace PcModel {

constexpr uint16_t kScreenBytes = 4000;
constexpr uint8_t kRows = 25;
constexpr uint8_t kColumns = 80;  // of display memory; a 40-column mode uses the same memory
constexpr uint16_t kMonochromeSegment = 0xB000;  // display memory in mode 7
constexpr uint8_t kMonochromeMode = 7;

// Power-on and every mode set: what the BIOS leaves.
constexpr uint8_t kStartUpMode = 3;
constexpr uint8_t kBlankCharacter = ' ';
constexpr uint8_t kBlankAttribute = 0x07;
constexpr uint8_t kStartUpStartLine = 6;  // the underline of an 8-line cell
constexpr uint8_t kStartUpEndLine = 7;
constexpr uint8_t kCursorHiddenBit = 0x20;  // in the start line, as the CRTC takes it

// Key words typed ahead; the BIOS keeps 15, the platforms more, for a paste. A platform's
// keys wait nowhere else: what a full queue cannot take is lost, as on the PC, and the
// platform's input is read on, so that the break is seen behind any number of keys.
constexpr uint8_t kQueueCapacity = 64;

// The video BIOS cursor of page 0: position and the scan lines of its shape.
struct Cursor {
  uint8_t row, column, start_line, end_line;
};

// Everything the model knows. A plain struct: all zero is a valid (if unpowered) state, and a
// copy of its bytes is a copy of the PC.
struct State {
  // Display.
  uint8_t monochrome_memory[kScreenBytes];  // segment B000h
  uint8_t colour_memory[kScreenBytes];      // segment B800h
  uint8_t video_mode;                       // 0040:0049
  uint16_t column_count;                    // 0040:004A
  Cursor cursor;
  bool shape_set;  // the last shape set has other scan lines than the start-up ones
  uint8_t border;
  uint32_t set_mode_calls;  // since power-on

  // Keyboard: a ring of key words, and the break key.
  uint16_t queue[kQueueCapacity];
  uint8_t queue_first;
  uint8_t queue_count;
  bool break_armed;     // the program installed its break handler
  bool break_flag;      // the break key was pressed once armed
  bool break_reported;  // the 0 key word that stands for the break was read
  bool input_closed;    // the platform reads no more input; its break was pressed
};

// Makes `state` the one the model works on, as it is (PowerOn gives it its start).
void Attach(State& state);
// The attached state. Pre: Attach ran.
State& Attached();
// Powers the PC on: mode 3, 80 columns, both memories blank (space, attribute 7), cursor at
// row 0, column 0 with scan lines 6-7, border 0, no key, the break key not armed.
void PowerOn();

// ---- Display -------------------------------------------------------------------------------

// The 4000 bytes of display segment `segment`: B000h, or B800h for any other segment.
uint8_t* Memory(uint16_t segment);
// The memory the current mode shows: B000h in mode 7, B800h in every other.
uint8_t* VisibleMemory();
// The BIOS's column count of `mode`: 40 in modes 0, 1, 4, 5, 0Dh and 13h, 80 otherwise.
uint16_t ColumnsOfMode(uint8_t mode);
// INT 10h 00h: the mode and its column count, the new mode's memory blank, the cursor home
// with the start-up shape.
void SetMode(uint8_t mode);
// INT 10h 01h.
void SetCursorShape(uint8_t start_line, uint8_t end_line);
// INT 10h 02h.
void SetCursorPosition(uint8_t row, uint8_t column);
const Cursor& CurrentCursor();
bool CursorHidden();
// True once the program set scan lines other than the start-up ones (and until it sets
// those again): a platform with a cursor shape of its own keeps it until then.
bool ShapeSet();
void SetBorder(uint8_t colour);
uint8_t Border();

// ---- Keyboard ------------------------------------------------------------------------------

// From now on the break key sets the break flag. Arming twice changes nothing.
void ArmBreak();
// How many more key words the queue takes.
uint8_t QueueRoom();
// A key typed: its word joins the queue; a full queue drops it, as the BIOS does.
void PushKeyWord(uint16_t word);
// The break key: once armed, it sets the break flag, and one 0 key word goes ahead of the
// queued keys; the queue stays, so that the break path can empty it. A press while the flag
// is set adds nothing. Not armed, it queues a 0 key word, as the BIOS does.
void PressBreak();
// The platform reads no more input (its break arrived, its input is gone): the break key is
// pressed, once however often this is called.
void CloseInput();
bool BreakPending();
// A key word can be read: the break not reported yet, or a queued key.
bool KeyWaiting();
// Takes the next key word: the 0 of a break not reported yet, else the oldest queued key.
// False when there is none.
bool TakeKeyWord(uint16_t& word);

// ---- Text output ---------------------------------------------------------------------------

// INT 10h 0Eh on the visible memory: a character at the cursor (attribute kept), CR to
// column 0, LF a row down, BS a column back, BEL nothing; past the last column the next row,
// past the last row everything scrolls up with a blank line. A cursor placed off the 80x25
// screen writes on its last row or column.
void Teletype(uint8_t character);
// The lines a console that had printed the program's output would show at its end: the
// visible rows 0 to the cursor's (at most 25).
uint8_t FinalScreenRows();
// Row `row` of those as text: characters 0, 20h and FFh are blank; trailing blanks are cut,
// the others read as spaces. Returns the length; `text` has room for kColumns.
uint8_t FinalScreenLine(uint8_t row, uint8_t* text);

}  // namespace PcModel
