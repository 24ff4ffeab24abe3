// NumField: the interactive editing of one bounded number in a fixed-width field.
#pragma once

#include <stdint.h>

namespace NumField {

// The code with which EditNumber ends.
enum FieldExit : uint8_t {
  kEditing = 0,  // never returned
  kPrev = 1,
  kNext = 2,
  kPageUp = 3,
  kPageDown = 4,
  kSaveQuit = 5,
  kAbort = 255,
};

// Start-up: allocates the field's own screen image (the run's first AllocScreen).
void InitNumField();
// Puts the module's state back as at the program's load (for the simulated PC's reruns),
// the keyboard's pending scan code with it.
void ResetNumField();

// One field to edit: its limits, where it stands and how it looks.
struct FieldDescription {
  int32_t lower;  // the value may leave the field only within [lower, higher], both inclusive
  int32_t higher;
  uint8_t width;   // cells, and so the most characters the field holds
  uint8_t column;  // of its first cell
  uint8_t row;
  uint8_t foreground;
  uint8_t background;
  uint8_t fill;  // the character of the cells after the text
};

// Edits `value` in the field of `description` until an exit key is pressed with the value
// within the field's limits, or Ctrl-C. Stores the value entered and returns the exit, never
// kEditing.
FieldExit EditNumber(int32_t& value, const FieldDescription& description);

// 0 insert, 1 overwrite; starts as 0 and only Ins changes it.
uint8_t OverwriteMode();

}  // namespace NumField
