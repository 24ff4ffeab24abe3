#!/usr/bin/env bash
# Runs clang-tidy on every source of the program, the core and each platform, as the builds
# compile it. The compile databases are the configured build's list (bmedit-lists.sh): the
# build's own (default build), the ones the configure writes for the builds in custom commands
# (dos-tidy/, web-tidy/: BMEDIT.COM and the page), and the Windows cross build's (windows/),
# there when its compiler is. Beside each database, tidy-arguments lists what clang-tidy must be
# told beyond it (the cross compiler's target and headers), one argument a line. A new platform room is in the run
# as soon as a build compiles it; the suites under tests/ are not.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
[ -f "$build/bmedit-lists.sh" ] || { echo "no $build/bmedit-lists.sh: configure first" >&2; exit 1; }
# shellcheck source=/dev/null
source "$build/bmedit-lists.sh"
for room in "${tidy_left_out[@]}"; do echo "clang-tidy does not check $room" >&2; done
status=0
for name in "${tidy_databases[@]}"; do
  database=$build/$name
  [ -f "$database/compile_commands.json" ] ||
    { echo "no $database/compile_commands.json: build first" >&2; exit 1; }
  arguments=()
  [ ! -f "$database/tidy-arguments" ] || mapfile -t arguments < "$database/tidy-arguments"
  # Every source of this checkout that the database compiles, once, without the test suites.
  sources=$(grep -o '"file": *"[^"]*"' "$database/compile_commands.json" |
            sed -n "s|^\"file\": *\"$root/\(.*\)\"$|\1|p" | grep -v '^tests/' | sort -u || true)
  [ -n "$sources" ] || { echo "$database/compile_commands.json lists no source" >&2; exit 1; }
  # The release build's link-time optimisation flags are GCC's; clang need not know them.
  echo "$sources" | xargs -P "$jobs" -n 4 clang-tidy -p "$database" --quiet \
    --extra-arg=-Wno-ignored-optimization-argument ${arguments[@]+"${arguments[@]}"} || status=1
done
[ $status -eq 0 ] && echo "clang-tidy clean."
exit $status
