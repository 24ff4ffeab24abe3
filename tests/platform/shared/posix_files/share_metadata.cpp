// Preloaded into a suite or the program: the metadata of the file systems players keep games
// on, for the file services to be judged on what they see there (tests only, never shipped).
//
// BMEDIT_SHARE_ROUND_AFTER=<path>: once <path> exists, every time the stat family answers is
// rounded down to whole seconds, as a network share's client shows times to the nanosecond
// from its own cache at first and the server's whole seconds later.
// BMEDIT_SHARE_TICK_SECONDS=<n>: rounded down to whole multiples of n seconds instead, a clock
// whose tick is long enough that what a test does falls within one.
// BMEDIT_SHARE_FUSE_TIMES=1: futimens and utimensat that leave either time out (UTIME_OMIT)
// answer success and change nothing, as libfuse's high-level file systems (exfat-fuse,
// bindfs) do. BMEDIT_SHARE_FUSE_TIMES=all: every one does, as a file system that keeps no
// times of its own.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Access = int (*)(const char*, int);

bool Rounding() {
  const char* trigger = getenv("BMEDIT_SHARE_ROUND_AFTER");
  if (trigger == nullptr || trigger[0] == '\0') return false;
  static const Access next_access = Next<Access>("access");
  return next_access(trigger, F_OK) == 0;
}

void RoundTime(timespec& time, time_t tick) {
  time.tv_sec -= time.tv_sec % tick;
  time.tv_nsec = 0;
}

template <typename Status>
void Round(int result, Status* status) {
  if (result != 0 || status == nullptr || !Rounding()) return;
  const char* tick_text = getenv("BMEDIT_SHARE_TICK_SECONDS");
  const time_t tick = tick_text != nullptr && atol(tick_text) > 0 ? atol(tick_text) : 1;
  RoundTime(status->st_atim, tick);
  RoundTime(status->st_mtim, tick);
  RoundTime(status->st_ctim, tick);
}

bool IgnoresOmittedTime(const timespec* times) {
  const char* fuse = getenv("BMEDIT_SHARE_FUSE_TIMES");
  if (fuse == nullptr || times == nullptr) return false;
  if (strcmp(fuse, "all") == 0) return true;
  if (strcmp(fuse, "1") != 0) return false;
  return times[0].tv_nsec == UTIME_OMIT || times[1].tv_nsec == UTIME_OMIT;
}

}  // namespace

extern "C" {

int stat(const char* path, struct stat* status) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  const int result = next(path, status);
  Round(result, status);
  return result;
}

int lstat(const char* path, struct stat* status) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  const int result = next(path, status);
  Round(result, status);
  return result;
}

int stat64(const char* path, struct stat64* status) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
  const int result = next(path, status);
  Round(result, status);
  return result;
}

int lstat64(const char* path, struct stat64* status) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("lstat64");
  const int result = next(path, status);
  Round(result, status);
  return result;
}

int fstat(int descriptor, struct stat* status) {
  static const auto next = Next<int (*)(int, struct stat*)>("fstat");
  const int result = next(descriptor, status);
  Round(result, status);
  return result;
}

int fstat64(int descriptor, struct stat64* status) {
  static const auto next = Next<int (*)(int, struct stat64*)>("fstat64");
  const int result = next(descriptor, status);
  Round(result, status);
  return result;
}

int fstatat(int directory, const char* path, struct stat* status, int flags) {
  static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  const int result = next(directory, path, status, flags);
  Round(result, status);
  return result;
}

int fstatat64(int directory, const char* path, struct stat64* status, int flags) {
  static const auto next = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  const int result = next(directory, path, status, flags);
  Round(result, status);
  return result;
}

int futimens(int descriptor, const timespec times[2]) {
  if (IgnoresOmittedTime(times)) return 0;
  static const auto next = Next<int (*)(int, const timespec*)>("futimens");
  return next(descriptor, times);
}

int utimensat(int directory, const char* path, const timespec times[2], int flags) {
  if (IgnoresOmittedTime(times)) return 0;
  static const auto next = Next<int (*)(int, const char*, const timespec*, int)>("utimensat");
  return next(directory, path, times, flags);
}

// A build whose sanitizer runtime is a shared library (g++'s) wants it first among the
// libraries loaded, and the preload comes before it; what it replaces only passes the calls
// on to the runtime's own, so that order does no harm.
const char* __asan_default_options() { return "verify_asan_link_order=0"; }

}  // extern "C"
