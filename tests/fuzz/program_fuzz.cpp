// The whole program on the simulated PC, in this process: a random profile file and key script
// per input (tests/support/random_session.h has the format and the invariants).
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/game_dir.h"
#include "tests/support/random_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TestSupport::GameDir* game = new TestSupport::GameDir;
  const RandomSession::Outcome outcome = RandomSession::Run(data, size, game->Path());
  if (!outcome.failure.empty()) {
    std::fprintf(stderr, "whole program: %s\n", outcome.failure.c_str());
    std::abort();
  }
  return 0;
}
