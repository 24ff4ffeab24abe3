// What a platform that plays the PC on the model supplies itself: how the screen is shown and
// where the keys come from. The display and keyboard services (pc_display_services.cpp,
// pc_keyboard_services.cpp) are the same for every such platform and call these; each
// platform defines them once, in its own files.
#pragma once

#include <stdint.h>

namespace PcPresent {

// What made the visible screen change.
enum Change : uint8_t {
  kImageWritten,  // the program wrote the visible display memory
  kModeSet,       // a mode set blanked it
};
// Shows the model's visible memory, cursor and border as they are now. A platform may let
// cursor and border wait until the next change or key wait.
void ScreenChanged(Change change);
// Shows the screen and the cursor as they are now: the program is about to wait for a key.
void ShowScreen();

// How long a key read may take.
enum Wait : uint8_t {
  kLook,  // at once: only what has come
  kWait,  // until a key or the break has come
};
// Brings what has come from the platform's input into the PC: each key typed as
// PcModel::PushKeyWord (a full queue drops it), the break key as PcModel::PressBreak. With
// kWait it returns once a key word can be read (PcModel::KeyWaiting) or the input is closed;
// it is called so only when none can be read yet, with the screen shown.
void TakeInput(Wait wait);
// True once the platform reads no more input: its break arrived (from a key, a signal, the
// input gone), where the program is to end at once. The services then press the PC's break
// key, once, and read nothing more.
bool InputClosed();

}  // namespace PcPresent
