// One whole-program session on the simulated PC made from arbitrary bytes: a profile file of 0
// to 4,096 bytes (or the demo game's) and a key script (the break among the keys), run in this
// process, with the invariants that must hold however the session goes. Shared by the fuzz target
// and the soak.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

namespace RandomSession {

// The most profile-file bytes a session makes.
constexpr size_t kMaxFileBytes = 4096;
// The seed byte with which a session starts from the demo game's save instead.
constexpr uint8_t kDemoSaveSeed = 0;

struct Outcome {
  std::string failure;  // empty when every invariant held
  bool ended = false;   // the program ended (rather than running out of keys)
  uint8_t exit_status = 0;
  bool saved = false;  // the save was reported as done
};

// Runs the session that `data` describes in `game_directory` (which the session fills and
// enters). Invariants: the program neither crashes nor returns; it ends with status 0, 100
// (a file too short to hold the settings) or 255 (the break); the file differs from what it
// was only where a save writes, and only when the save was reported; after Ctrl-C, the
// break or an error nothing changed; after a normal end the stamp is the one it had.
Outcome Run(const uint8_t* data, size_t size, const std::string& game_directory);

}  // namespace RandomSession
