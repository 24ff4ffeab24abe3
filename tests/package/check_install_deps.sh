#!/usr/bin/env bash
# tools/install-deps.sh on systems without apt (a cut-down PATH with a sudo that only notes
# that it was asked): with CMake, make and a compiler there, `build` installs nothing and asks
# for no password; without CMake it says what to install and stops; and on Debian, with the
# build's commands there, it leaves apt alone.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { cat "$scratch/log" >&2; echo "$1" >&2; exit 1; }

# A PATH of the given commands, with the shell's tools and a sudo that notes its call (macOS
# has one); apt-get.fake becomes an apt-get that does the same when renamed.
make_path() {
  local bin=$scratch/$1
  shift
  mkdir -p "$bin"
  for command in bash sh env id dirname printf cat "$@"; do
    ln -sf "$(command -v "$command")" "$bin/$command"
  done
  for fake in sudo apt-get; do
    printf '#!/bin/sh\necho "%s $*" >> %s/asked\n' "$fake" "$scratch" > "$bin/$fake.fake"
    chmod +x "$bin/$fake.fake"
  done
  mv "$bin/sudo.fake" "$bin/sudo"
  echo "$bin"
}
run() { env -i HOME="$HOME" PATH="$1" bash "$source_dir/tools/install-deps.sh" build \
          > "$scratch/log" 2>&1; }

mac=$(make_path mac cmake make c++)
run "$mac" || fail "build: refused with CMake, make and a compiler there"
[ ! -e "$scratch/asked" ] || fail "build: asked $(cat "$scratch/asked") for what is there"

no_cmake=$(make_path no_cmake make c++)
! run "$no_cmake" || fail "build: went on without CMake and without apt"
grep -q "CMake" "$scratch/log" && grep -q "Homebrew" "$scratch/log" && grep -q "Xcode" "$scratch/log" ||
  fail "build: the message does not say what to install"
[ ! -e "$scratch/asked" ] || fail "build: asked $(cat "$scratch/asked") without apt"

debian=$(make_path debian cmake make c++)
mv "$debian/apt-get.fake" "$debian/apt-get"
ln -sf "$(command -v false)" "$debian/dpkg"  # knows no package: the commands tell
run "$debian" || fail "build on Debian: refused with the build's commands there"
[ ! -e "$scratch/asked" ] || fail "build on Debian: asked $(cat "$scratch/asked") for what is there"
