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

// A timeout that does not end.
constexpr int32_t kWaitForever = -1;
// Brings the keys (PcModel::PushKeyWord) and the break (PcModel::PressBreak) that have come
// into the model's queue, as many as it takes. With `timeout_ms` 0 it only looks; otherwise,
// while nothing can be read, it waits at most that long for a key or the break, having shown
// the screen and the cursor first.
void WaitForKeys(int32_t timeout_ms);

}  // namespace PcPresent
