// What the Windows file services keep for the program's end.
#pragma once

#include "platform/windows/win32.h"

namespace WindowsFiles {

// The error with which the last-write time of a file that was written could not be put back,
// `name` then its full name; 0 when none was lost since the last call.
DWORD TakeStampLoss(const wchar_t*& name);

}  // namespace WindowsFiles
