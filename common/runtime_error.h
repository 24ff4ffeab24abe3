// The one way the system stops on a failure it does not handle.
#pragma once

#include <stdint.h>

// A fixed place in the program, printed as SSSS:OOOO in the runtime error line: the segment
// names the module, the offset the call site, so the same failure always prints the same line.
struct CodeLocation {
  uint16_t segment;
  uint16_t offset;
};

// Module numbers, the segment half of every CodeLocation.
namespace CodeModule {
constexpr uint16_t kTextScreen = 0x0003;
constexpr uint16_t kDataFile = 0x0005;
constexpr uint16_t kPathUtil = 0x0006;
}  // namespace CodeModule

// Writes "Runtime error NNN at SSSS:OOOO." and CR LF to standard output and ends the program
// with `error_number` as its exit status. Nothing else runs afterwards.
[[noreturn]] void StopWithRuntimeError(uint16_t error_number, CodeLocation where);
