// The game directory that the page hands the program: the root, its "userdata" entry and the
// profile "users.dat" inside it, each present as a file, a directory or not at all. The
// profile's bytes live in the module's memory, where the page puts the chosen file.
#pragma once

#include <stdint.h>

namespace WebFiles {

enum EntryKind : uint32_t { kAbsent = 0, kFile = 1, kDirectory = 2 };

// The largest profile file the page can hand over.
constexpr uint32_t kProfileCapacity = 1u << 20;

// Where the page writes the profile's bytes before Mount; they stay there as the program
// writes them.
uint8_t* ProfileBuffer();
uint32_t ProfileSize();
// Sets the game directory up, the root current. `size` bytes of ProfileBuffer() are the
// profile (when `profile` is kFile), last changed at `stamp_ms` (milliseconds since 1970,
// UTC); without `writable` it cannot be opened for writing, as a read-only file.
void Mount(EntryKind userdata, EntryKind profile, uint32_t size, double stamp_ms, bool writable);

}  // namespace WebFiles
