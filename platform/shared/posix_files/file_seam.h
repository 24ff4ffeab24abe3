// Where a fault can take a call of the POSIX file services over, for the platforms that play
// the DOS file services with them (posix_file_services.cpp). Before each service the platform
// is asked whether a fault takes the call: the terminal program's answer is never
// (no_file_faults.cpp); the simulated PC's is the fault a test armed.
#pragma once

#include <stdint.h>

namespace FileSeam {

// The services a fault can take.
enum Service : uint8_t {
  kServiceOpen,
  kServiceSeek,
  kServiceRead,
  kServiceWrite,
  kServiceGetStamp,
  kServiceSetStamp,
  kServiceClose,
  kServiceChangeDirectory,
  kServiceReturnToDirectory,
  kServiceGetAttributes,
  kServiceCheckUnchanged,
  kServiceFlush,  // the flush to disk inside a close, which flushes only a written file
  kServiceKeepBackup,
  kServiceRestoreBackup,
  kServiceCount,
};

// A fault that takes the call: the service answers `error` instead (a read or write having
// transferred nothing; a close still closes the file, as DOS does).
struct Fault {
  bool hit;
  uint16_t error;
};

// Asked once at each call of `service`, before it runs; kServiceFlush at each close.
Fault Take(Service service);
// The close that just ended flushed the file to disk `count` times (0 or 1).
void Flushed(uint32_t count);

}  // namespace FileSeam
