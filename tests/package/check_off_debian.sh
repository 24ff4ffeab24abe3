#!/usr/bin/env bash
# A system that is not Debian, as a cut-down PATH: CMake, a C++ compiler, make and binutils,
# a shell's tools, and nothing else (no dpkg, no mingw-w64, no clang or wasm-ld, none of the
# tests' tools). A default configure there builds the program and nothing of the simulated PC,
# the program starts, and cpack makes a .tar.gz of the installed tree; and the README's run
# command, in a copy of the tree, builds the program and starts it on the demo game.
set -euo pipefail
source_dir=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { cat "$scratch/log" >&2; echo "$1" >&2; exit 1; }

mkdir "$scratch/bin"
for command in cmake ctest cpack make c++ cc as ld ar ranlib strip nm objcopy objdump readelf \
               sh bash env uname sed grep cat rm mkdir cp mv ls dirname basename tr sort \
               mktemp id printf; do
  path=$(command -v "$command") || { echo "no $command here" >&2; exit 1; }
  ln -s "$(readlink -f "$path")" "$scratch/bin/$command"
done
# The compiler drivers by their own names too, which they find their parts by.
for driver in c++ cc; do
  real=$(readlink -f "$(command -v "$driver")")
  [ -e "$scratch/bin/$(basename "$real")" ] || ln -s "$real" "$scratch/bin/$(basename "$real")"
done
off_debian() { env -i HOME="$HOME" TMPDIR="${TMPDIR:-/tmp}" PATH="$scratch/bin" "$@"; }

# CMake looks in /usr/bin whatever PATH says: told not to, it finds only what PATH has.
off_debian cmake -S "$source_dir" -B "$scratch/build" -DCMAKE_FIND_USE_CMAKE_SYSTEM_PATH=OFF \
  > "$scratch/log" 2>&1 ||
  fail "the default configure failed without dpkg"
grep -q "The tests are off" "$scratch/log" || fail "the configure does not say that the tests are off"
off_debian cmake --build "$scratch/build" -j "$(nproc 2>/dev/null || echo 2)" > "$scratch/log" 2>&1 ||
  fail "the build failed without dpkg"
[ ! -e "$scratch/build/platform/sim" ] || fail "the simulated PC is built with the tests off"
[ "$("$scratch/build/bmedit" --version)" = "bmedit $version" ] || fail "build/bmedit --version"

(cd "$scratch/build" && off_debian cpack) > "$scratch/log" 2>&1 || fail "cpack failed without dpkg"
archive=$scratch/build/bmedit-$version-Linux.tar.gz
[ -f "$archive" ] || fail "cpack made no $archive"
listing=$(tar -tzf "$archive")
for file in bin/bmedit share/man/man1/bmedit.1 share/doc/bmedit/README.md; do
  grep -q "/$file\$" <<< "$listing" || { echo "$listing" >&2; echo "the archive has no $file" >&2; exit 1; }
done

# The run command, with a sudo that only notes that it was asked.
printf '#!/bin/sh\necho "sudo $*" >> %s/asked\n' "$scratch" > "$scratch/bin/sudo"
chmod +x "$scratch/bin/sudo"
mkdir "$scratch/tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
  (cd "$source_dir" && xargs -0 cp --parents -t "$scratch/tree")
off_debian bash "$scratch/tree/tools/run-demo.sh" < /dev/null > "$scratch/log" 2>&1 &&
  fail "the demo ran without a terminal"
[ ! -e "$scratch/asked" ] || fail "the run command asked $(cat "$scratch/asked")"
grep -q "Editing a copy of the demo game" "$scratch/log" || fail "the run command did not get to the demo"
grep -q "^bmedit: standard input is not a terminal" "$scratch/log" ||
  fail "the run command did not start the program"
