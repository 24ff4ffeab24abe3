// A model of macOS's and the BSDs' differences from Linux, preloaded (LD_PRELOAD) into the
// terminal program's suites on Linux. Only what the program meets:
//
// - flock and the record locks of fcntl and lockf share one list per file, as on macOS and
//   the BSDs: a flock is owned by the open file description, a record lock by the process,
//   and locks of different owners conflict, also within one process. A flock is taken as a
//   lock of the open file description over the whole file, which Linux keeps in the same list
//   as the process's record locks.
// - there are no record locks of the open file description: fcntl refuses F_OFD_* (EINVAL).
// - poll answers POLLNVAL for a terminal (the side a program reads, not a pseudo-terminal's
//   master), at once, as macOS's poll does; select still waits on it.
//
// What it cannot show: a kernel's own timing, the BSDs' lock upgrades and fairness, a flock on
// a descriptor opened without write access (the model refuses LOCK_EX there), a 32-bit system.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdarg.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

namespace {

long RealFcntl(int fd, int command, long argument) {
  return syscall(SYS_fcntl, fd, command, argument);
}

bool IsOpenFileDescriptionLock(int command) {
  return command == F_OFD_GETLK || command == F_OFD_SETLK || command == F_OFD_SETLKW;
}

int Fcntl(int fd, int command, va_list arguments) {
  if (IsOpenFileDescriptionLock(command)) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(RealFcntl(fd, command, va_arg(arguments, long)));
}

// A terminal that a program reads: a pseudo-terminal's master answers TIOCGPTN, its slave and
// every other terminal do not.
bool IsTerminal(int fd) {
  termios settings{};
  unsigned int number = 0;
  return fd >= 0 && tcgetattr(fd, &settings) == 0 && ioctl(fd, TIOCGPTN, &number) != 0;
}

using PollFunction = int (*)(pollfd*, nfds_t, int);

}  // namespace

extern "C" {

int fcntl(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const int result = Fcntl(fd, command, arguments);
  va_end(arguments);
  return result;
}

int fcntl64(int fd, int command, ...) {
  va_list arguments;
  va_start(arguments, command);
  const int result = Fcntl(fd, command, arguments);
  va_end(arguments);
  return result;
}

int flock(int fd, int operation) {
  struct flock whole {};
  whole.l_whence = SEEK_SET;
  whole.l_start = 0;
  whole.l_len = 0;
  switch (operation & ~LOCK_NB) {
    case LOCK_EX:
      whole.l_type = F_WRLCK;
      break;
    case LOCK_SH:
      whole.l_type = F_RDLCK;
      break;
    case LOCK_UN:
      whole.l_type = F_UNLCK;
      break;
    default:
      errno = EINVAL;
      return -1;
  }
  const int command = (operation & LOCK_NB) != 0 ? F_OFD_SETLK : F_OFD_SETLKW;
  if (RealFcntl(fd, command, reinterpret_cast<long>(&whole)) == 0) return 0;
  if (errno == EACCES || errno == EAGAIN) errno = EWOULDBLOCK;
  return -1;
}

int poll(pollfd* entries, nfds_t count, int timeout_ms) {
  static const PollFunction real_poll = reinterpret_cast<PollFunction>(dlsym(RTLD_NEXT, "poll"));
  int refused = 0;
  for (nfds_t index = 0; index < count; ++index) {
    if (IsTerminal(entries[index].fd)) ++refused;
  }
  if (refused == 0) return real_poll(entries, count, timeout_ms);
  // What else is ready now, then the terminals refused.
  const int ready = real_poll(entries, count, 0);
  if (ready < 0) return ready;
  int answered = 0;
  for (nfds_t index = 0; index < count; ++index) {
    if (IsTerminal(entries[index].fd)) entries[index].revents = POLLNVAL;
    if (entries[index].revents != 0) ++answered;
  }
  return answered;
}

// A build whose sanitizer runtime is a shared library (g++'s, through CMAKE_CXX_FLAGS) wants
// it first among the libraries loaded, and the model, preloaded, comes before it. The model
// replaces no allocation and nothing the runtime intercepts, so that order does no harm: the
// runtime asks the programs it instruments for their default options, and finds these here.
const char* __asan_default_options() { return "verify_asan_link_order=0"; }

}  // extern "C"
