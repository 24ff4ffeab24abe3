// The output of a child process that a test started with its standard output on a pipe.
#pragma once

#include <sys/types.h>

#include <string>

namespace TestSupport {

// Reads `read_fd` to its end and closes it, then reaps `child`: what the child wrote. Its exit
// status goes to `status` (when given), -1 when it did not exit normally.
std::string ReadToEndAndReap(int read_fd, pid_t child, int* status);

}  // namespace TestSupport
