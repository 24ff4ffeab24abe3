/*
 * Collects a child's piped output and its exit status. The pipe is drained before the wait, since
 * a child blocked on a full pipe would never exit; a signal that interrupts either call only
 * repeats it.
 */
#include "tests/support/child_output.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {

std::string ReadToEndAndReap(int read_fd, pid_t child, int* status) {
  std::string output;
  char block[4096];
  for (ssize_t got; (got = read(read_fd, block, sizeof block)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(block, static_cast<size_t>(got));
  }
  close(read_fd);
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  if (status != nullptr) *status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  return output;
}

}  // namespace TestSupport
