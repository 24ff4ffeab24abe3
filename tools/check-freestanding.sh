#!/usr/bin/env bash
# Compiles every core source, and the PC model that platforms without a C library link, as
# 16-bit freestanding code, as BMEDIT.COM's build does, so that nothing hosted creeps in, and
# checks that no such object needs a global constructor. The rooms and the flags come from the
# configured build directory (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/bmedit-lists.sh" ] || { echo "no $build/bmedit-lists.sh: configure first" >&2; exit 1; }
# shellcheck source=/dev/null
source "$build/bmedit-lists.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for room in "${freestanding_rooms[@]}"; do
  for source in $(git ls-files "$room/*.cpp"); do
    object="$out/$(echo "$source" | tr / _).o"
    if ! g++ "${dos_cxx_flags[@]}" -c "$source" -o "$object"; then
      status=1
      continue
    fi
    if objdump -h "$object" | grep -qE '\.(init_array|ctors)'; then
      echo "$source: needs a global constructor" >&2
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "Core compiles freestanding for 16-bit x86."
exit $status
