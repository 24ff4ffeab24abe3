#include "platform/terminal/terminal_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/terminal/terminal_control.h"

namespace TerminalSignals {
namespace {

volatile sig_atomic_t g_break = 0;
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_continue = 0;
int g_wake[2] = {-1, -1};

constexpr int kBreakSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Every other signal whose default action ends the process (signal(7): "Term" and "Core"),
// so that none leaves the terminal raw: the faults, a write to a closed pipe, the timers,
// the limits, the user's own signals. The real-time signals are added at run time.
constexpr int kCrashSignals[] = {
    SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,    SIGABRT, SIGTRAP, SIGSYS,  SIGPIPE,
    SIGUSR1,   SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL  // ends the process where it exists (on Linux it is SIGIO)
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

// Room to restore the terminal when the crash is a stack overflow.
constexpr size_t kAlternateStackBytes = 64 * 1024;

void Wake() {
  const int saved_errno = errno;
  const char byte = 0;
  // A full pipe is already readable; the byte is not needed then.
  ssize_t ignored = write(g_wake[1], &byte, 1);
  (void)ignored;
  errno = saved_errno;
}

void OnBreak(int) {
  g_break = 1;
  Wake();
}
void OnResize(int) {
  g_resize = 1;
  Wake();
}
void OnStop(int) {
  g_stop = 1;
  Wake();
}
void OnContinue(int) {
  g_continue = 1;
  Wake();
}

// SA_RESETHAND made the action the default again; the re-raised signal is delivered with it
// once the handler returns (a fault simply happens again), so the process ends of it.
void OnCrash(int signal_number) {
  TerminalControl::Restore();
  raise(signal_number);
}

// No SA_RESTART: a signal interrupts the wait for a key, so the break is taken at once.
bool Handle(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  return sigaction(signal_number, &action, nullptr) == 0;
}

bool MakeWakePipe() {
  if (pipe(g_wake) != 0) return false;
  for (int fd : g_wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void UseAlternateStack() {
  stack_t stack{};
  stack.ss_sp = malloc(kAlternateStackBytes);
  if (stack.ss_sp == nullptr) return;
  stack.ss_size = kAlternateStackBytes;
  sigaltstack(&stack, nullptr);
}

bool Take(volatile sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

bool Install() {
  if (!MakeWakePipe()) return false;
  UseAlternateStack();
  bool installed = true;
  for (int signal_number : kBreakSignals) installed &= Handle(signal_number, OnBreak, 0);
  const int crash_flags = static_cast<int>(SA_RESETHAND | SA_ONSTACK);
  for (int signal_number : kCrashSignals) {
    installed &= Handle(signal_number, OnCrash, crash_flags);
  }
#ifdef SIGRTMIN  // the real-time signals end the process too; their range is known at run time
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    installed &= Handle(signal_number, OnCrash, crash_flags);
  }
#endif
  installed &= Handle(SIGWINCH, OnResize, 0);
  installed &= Handle(SIGTSTP, OnStop, 0);
  installed &= Handle(SIGCONT, OnContinue, 0);
  return installed;
}

int WakeFd() { return g_wake[0]; }

void ClearWake() {
  char bytes[64];
  while (read(g_wake[0], bytes, sizeof bytes) > 0) {
  }
}

bool BreakRequested() { return g_break != 0; }
void RequestBreak() { g_break = 1; }
bool TakeResize() { return Take(g_resize); }
bool TakeStop() { return Take(g_stop); }
bool TakeContinue() { return Take(g_continue); }

void StopProcess() {
  Handle(SIGTSTP, SIG_DFL, 0);
  sigset_t stop_only;
  sigemptyset(&stop_only);
  sigaddset(&stop_only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop_only, nullptr);
  raise(SIGTSTP);
  Handle(SIGTSTP, OnStop, 0);
}

}  // namespace TerminalSignals
