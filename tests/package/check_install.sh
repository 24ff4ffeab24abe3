#!/usr/bin/env bash
# cmake --install with --prefix and DESTDIR: exactly the product's files, under the prefix
# inside DESTDIR and nowhere else, and the installed program runs.
set -euo pipefail
build=$1
version=$2
shift 2
# The programs for other systems that the build made, as their paths under the prefix.
extras=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=/opt/bmedit-check

DESTDIR="$scratch/root" cmake --install "$build" --prefix "$prefix" > "$scratch/log"

expected=$(printf '%s\n' bin/bmedit share/man/man1/bmedit.1 share/doc/bmedit/README.md \
             share/doc/bmedit/CHANGELOG.md share/doc/bmedit/copyright \
             share/doc/bmedit/docs/bmedit.png share/doc/bmedit/docs/web.png \
             share/doc/bmedit/docs/web-phone.png \
             share/doc/bmedit/docs/terminal.md \
             share/doc/bmedit/docs/dos.md share/doc/bmedit/docs/windows.md \
             share/doc/bmedit/docs/web.md share/doc/bmedit/docs/maintaining.md \
             share/doc/bmedit/docs/release.md \
             "${extras[@]}" | sort)
actual=$(cd "$scratch/root" && find . -type f | sed 's|^\./||' | sort)
expected_with_prefix=$(echo "$expected" | sed "s|^|${prefix#/}/|")
if [ "$actual" != "$expected_with_prefix" ]; then
  echo "installed files differ from the expected list:" >&2
  diff <(echo "$expected_with_prefix") <(echo "$actual") >&2 || true
  exit 1
fi
[ -x "$scratch/root$prefix/bin/bmedit" ] || { echo "bin/bmedit is not executable" >&2; exit 1; }
shown=$("$scratch/root$prefix/bin/bmedit" --version)
[ "$shown" = "bmedit $version" ] || { echo "--version says '$shown'" >&2; exit 1; }
# The programs for other systems are the build's own files (build/dos/, build/windows/).
for extra in "${extras[@]}"; do
  cmp -s "$scratch/root$prefix/$extra" "$build/$(basename "$(dirname "$extra")")/$(basename "$extra")" ||
    { echo "the installed $extra is not the one the build made" >&2; exit 1; }
done
cmp -s "$scratch/root$prefix/share/doc/bmedit/copyright" "$(dirname "$0")/../../LICENSE" ||
  { echo "the copyright file is not the licence" >&2; exit 1; }
grep -q "bmedit $version" "$scratch/root$prefix/share/man/man1/bmedit.1" ||
  { echo "the installed manual lacks the version" >&2; exit 1; }
echo "cmake --install gives the product's files under DESTDIR and the prefix."
