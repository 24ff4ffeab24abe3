// Why Windows refused to open the save file for reading and writing, apart from the console.
#pragma once

#include <stdint.h>

#include "platform/shared/command_line/after_run.h"

namespace WindowsRefusal {

// Pure: the reason for the Win32 error `error` of the open, the file then found `read_only`
// (its attribute) or not; kCannotOpen for a cause the program cannot tell.
AfterRun::Reason Of(uint32_t error, bool read_only);

}  // namespace WindowsRefusal
