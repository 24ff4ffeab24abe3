// The data file subsystem's end for a file or directory failure it does not handle.
#pragma once

#include <stdint.h>

#include "common/runtime_error.h"

namespace DataFile {

// Prints "Runtime error NNN at SSSS:OOOO." and ends the program with `error_number`. Nothing
// else runs: the screen is not restored and the data file's stamp is not put back.
[[noreturn]] void FatalIoStop(uint16_t error_number, CodeLocation where);

// Error numbers that no platform service gives: a read that delivers no byte, a write that
// stores none, and an operation on the data file while it is closed.
constexpr uint16_t kErrorReadPastEnd = 100;
constexpr uint16_t kErrorDiskFull = 101;
constexpr uint16_t kErrorFileNotOpen = 103;

}  // namespace DataFile
