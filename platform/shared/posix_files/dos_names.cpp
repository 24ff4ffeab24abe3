#include "platform/shared/posix_files/dos_names.h"

#include <dirent.h>
#include <errno.h>
#include <string.h>
#include <sys/stat.h>

namespace PosixDos {
namespace {

// DOS itself takes either slash as a separator in the paths it is given.
bool IsSeparator(uint8_t ch) { return ch == '\\' || ch == '/'; }

uint8_t UpperAscii(uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<uint8_t>(ch - ('a' - 'A')) : ch;
}

bool EqualIgnoringCase(const char* entry, const uint8_t* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    if (entry[i] == '\0') return false;
    if (UpperAscii(static_cast<uint8_t>(entry[i])) != UpperAscii(name[i])) return false;
  }
  return entry[length] == '\0';
}

// Finds the spelling of `name` in `directory` that matches it case-insensitively and comes
// first in byte order, and writes it to `out` (room for `length` + 1 bytes).
uint16_t FindSpelling(const char* directory, const uint8_t* name, size_t length, char* out) {
  DIR* listing = opendir(directory);
  if (listing == nullptr) return static_cast<uint16_t>(errno);
  bool found = false;
  errno = 0;
  while (const dirent* entry = readdir(listing)) {
    if (!EqualIgnoringCase(entry->d_name, name, length)) continue;
    // strcmp compares as unsigned char: byte order.
    if (!found || strcmp(entry->d_name, out) < 0) {
      memcpy(out, entry->d_name, length + 1);
      found = true;
    }
  }
  const int listing_error = errno;
  closedir(listing);
  if (found) return 0;
  return static_cast<uint16_t>(listing_error != 0 ? listing_error : ENOENT);
}

}  // namespace

uint16_t ResolveName(const uint8_t* text, uint8_t length, char (&resolved)[kResolvedCapacity]) {
  if (length >= 2 && text[1] == ':') return kErrorInvalidDrive;
  if (memchr(text, '\0', length) != nullptr) return ENOENT;
  size_t out = 0;
  if (length > 0 && IsSeparator(text[0])) resolved[out++] = '/';
  resolved[out] = '\0';
  size_t next = 0;
  while (next < length) {
    if (IsSeparator(text[next])) {
      ++next;
      continue;
    }
    const size_t start = next;
    while (next < length && !IsSeparator(text[next])) ++next;
    const size_t component_length = next - start;
    if (out > 0 && resolved[out - 1] != '/') resolved[out++] = '/';
    const size_t component_at = out;
    memcpy(resolved + out, text + start, component_length);
    out += component_length;
    resolved[out] = '\0';

    struct stat entry;
    if (lstat(resolved, &entry) == 0) continue;  // the exact spelling wins
    if (errno != ENOENT) return static_cast<uint16_t>(errno);
    resolved[component_at] = '\0';
    const char* directory = component_at == 0 ? "." : resolved;
    const uint16_t error =
        FindSpelling(directory, text + start, component_length, resolved + component_at);
    if (error != 0) return error;
  }
  return out == 0 ? static_cast<uint16_t>(ENOENT) : 0;
}

}  // namespace PosixDos
