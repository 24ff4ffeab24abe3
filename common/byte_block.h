// Moves and copies of whole blocks of bytes, for the screen images' rows and images.
//
// Each is one call of the platform's memmove or memcpy, which every platform provides: the
// C library's on the hosts, the bulk-memory instructions in the page, and BMEDIT.COM's own
// routines, which move a word at a time with the processor's string instructions. A block
// moved this way costs a fraction of a loop over its cells.
#pragma once

#include <stddef.h>

namespace ByteBlock {

// Moves `count` bytes from `from` to `to`; the two blocks may overlap.
inline void Move(void* to, const void* from, size_t count) { __builtin_memmove(to, from, count); }

// Copies `count` bytes from `from` to `to`; the two blocks must not overlap.
inline void Copy(void* to, const void* from, size_t count) { __builtin_memcpy(to, from, count); }

}  // namespace ByteBlock
