#!/usr/bin/env bash
# Compiles every core source, and the PC model that platforms without a C library link, as
# 16-bit freestanding code, so that nothing hosted creeps in, and checks that no such object
# needs a global constructor.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for source in $(git ls-files 'common/*.cpp' 'textscreen/*.cpp' 'console/*.cpp' \
                              'datafile/*.cpp' 'numfield/*.cpp' 'editor/*.cpp' \
                              'platform/pc/*.cpp'); do
  object="$out/$(echo "$source" | tr / _).o"
  if ! g++ -std=c++20 -m16 -march=i386 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic \
       -nostdlib -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror -I. -c "$source" \
       -o "$object"; then
    status=1
    continue
  fi
  if objdump -h "$object" | grep -qE '\.(init_array|ctors)'; then
    echo "$source: needs a global constructor" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "Core compiles freestanding for 16-bit x86."
exit $status
