#!/usr/bin/env bash
# Runs clang-tidy on the core and the platforms over the release build's compile database.
set -euo pipefail
cd "$(dirname "$0")/.."
database=${1:-build}
[ -f "$database/compile_commands.json" ] || { echo "no $database/compile_commands.json" >&2; exit 1; }
git ls-files 'common/*.cpp' 'textscreen/*.cpp' 'console/*.cpp' 'datafile/*.cpp' \
             'numfield/*.cpp' 'editor/*.cpp' 'platform/sim/*.cpp' 'platform/posix/*.cpp' \
             'platform/posix/terminal/*.cpp' 'platform/terminal_protocol/*.cpp' |
  xargs -P "$(nproc 2>/dev/null || echo 2)" -n 4 clang-tidy -p "$database" --quiet
echo "clang-tidy clean."
