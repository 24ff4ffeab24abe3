#!/usr/bin/env bash
# Builds bmedit and runs every test: the release build (g++), the same suites built with clang++
# under AddressSanitizer and UndefinedBehaviorSanitizer and again with g++ under both, a clang
# release build, the freestanding check of the core, and the format and clang-tidy checks.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)

bash tools/install-deps.sh

# The end-to-end suites (label e2e) drive real programs (tmux, GNU screen, Wine, the terminal
# emulators) and read their screens while the machine is busy with the rest: one that fails is
# run once more, and fails the run only when it fails again; their test presets (e2e,
# sanitize-e2e in CMakePresets.json) hold that rule. Every other suite runs once.
# run_suites <configure preset> <its end-to-end test preset>
run_suites() {
  ctest --preset "$1" -j "$jobs" -LE e2e
  ctest --preset "$2" -j "$jobs"
}

cmake --preset release -DBMEDIT_TESTS=ON
cmake --build --preset release -j "$jobs"
run_suites release e2e

cmake --preset sanitize -DBMEDIT_TESTS=ON
cmake --build --preset sanitize -j "$jobs"
run_suites sanitize sanitize-e2e

# The same suites with g++ and the sanitizers given through CMAKE_CXX_FLAGS, as a user who
# configures that way gets them: nothing in the suites may depend on the project's own
# sanitizer option or on clang. The end-to-end suites, which the two builds above run
# already, are left to `ctest --preset sanitize-gcc-e2e`, to keep the command's time.
cmake --preset sanitize-gcc -DBMEDIT_TESTS=ON
cmake --build --preset sanitize-gcc -j "$jobs"
ctest --preset sanitize-gcc -j "$jobs" -LE e2e

# The whole tree as a clang release build without a preset makes it, with every platform
# (BMEDIT.COM by the g++ beside clang, bmedit.exe, the page; install-deps.sh gave their tools):
# its optimisation at the link must link every program, the suites too, and clang's warnings
# see every file. Built, not run again.
CC=clang CXX=clang++ cmake -B build-clang -DCMAKE_BUILD_TYPE=Release -DBMEDIT_TESTS=ON \
  -DBMEDIT_DOS=ON -DBMEDIT_WEB=ON -DBMEDIT_WINDOWS=ON
cmake --build build-clang -j "$jobs"

# The libFuzzer targets (clang), each for a bounded number of inputs from its seed corpus.
cmake --preset fuzz -DBMEDIT_TESTS=ON
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

bash tools/check-freestanding.sh build
bash tools/check-format.sh
bash tools/check-tidy.sh build
bash tools/check-cppcheck.sh build
echo "All tests passed."
