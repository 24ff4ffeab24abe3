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

// Edits `value` in a field of `width` cells at (column, row) until an exit key is pressed
// with the value within [lower, higher] (both inclusive), or Ctrl-C. Stores the value entered
// and the exit code.
void EditNumber(int32_t& value, uint8_t width, uint8_t column, uint8_t row, uint8_t foreground,
                uint8_t background, uint8_t fill, uint8_t& exit_code, int32_t lower,
                int32_t higher);

// 0 insert, 1 overwrite; starts as 0 and only Ins changes it.
uint8_t OverwriteMode();

}  // namespace NumField
