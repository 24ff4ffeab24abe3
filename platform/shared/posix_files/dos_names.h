// DOS names on a POSIX file system: turns a DOS path into the POSIX path of the entry that
// DOS would have found, as a game directory copied from a DOS disk needs it.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace PosixDos {

// DOS error 15, invalid drive: POSIX has no drive letters, so every "X:" prefix fails with it.
constexpr uint16_t kErrorInvalidDrive = 15;

// A DOS path of at most 255 characters resolves to at most this many bytes with its NUL.
constexpr size_t kResolvedCapacity = 512;

// Resolves `text` (the backslash or slash separates; a leading separator starts at the root,
// anything else at the current directory) into the POSIX path of an existing entry, NUL
// terminated. Each component keeps its exact spelling when an entry of that name exists;
// otherwise it takes the entry that equals it in ASCII letters of either case, the first in
// byte order when there are several. Returns 0, kErrorInvalidDrive for a drive letter, ENOENT
// for an empty text, a NUL byte or a missing component, or the errno of a refused lookup.
uint16_t ResolveName(const uint8_t* text, uint8_t length, char (&resolved)[kResolvedCapacity]);

}  // namespace PosixDos
