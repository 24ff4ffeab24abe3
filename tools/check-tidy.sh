#!/usr/bin/env bash
# Runs clang-tidy on every source of the program, the core and each platform, as the build
# compiles it: the host's sources from the build directory's compile database (default build),
# the DOS platform's from the database that the configure writes for it (dos-tidy/). A new
# platform room is in the run as soon as the build compiles it; the suites under tests/ are not.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
status=0
for database in "$build" "$build/dos-tidy"; do
  [ -f "$database/compile_commands.json" ] || { echo "no $database/compile_commands.json" >&2; exit 1; }
  # Every source of this checkout that the database compiles, once, without the test suites.
  sources=$(grep -o '"file": *"[^"]*"' "$database/compile_commands.json" |
            sed -n "s|^\"file\": *\"$root/\(.*\)\"$|\1|p" | grep -v '^tests/' | sort -u || true)
  [ -n "$sources" ] || { echo "$database/compile_commands.json lists no source" >&2; exit 1; }
  echo "$sources" | xargs -P "$jobs" -n 4 clang-tidy -p "$database" --quiet || status=1
done
[ $status -eq 0 ] && echo "clang-tidy clean."
exit $status
