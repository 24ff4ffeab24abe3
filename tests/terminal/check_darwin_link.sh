#!/usr/bin/env bash
# build/bmedit's link as clang's driver for macOS takes it (clang++ --target=arm64-apple-macos13
# -###: the driver checks the options and prints the linker's command without running it).
# The configure keeps each static runtime flag only where the toolchain's link takes it without
# an error or an unused-option warning (check_linker_flag); asked the same of this driver, the
# flags it keeps and the program's other link options must make a link line without either,
# and every flag at once, as the link once was, must not.
# Usage: check_darwin_link.sh <clang++> <static runtime flags> <the program's link options>
set -euo pipefail
clang=$1
IFS=';' read -r -a candidates <<< "$2"
IFS=';' read -r -a options <<< "${3:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
: > "$scratch/main.o"

# The driver's complaints about a link with these options; none: empty.
complaints() {
  "$clang" --target=arm64-apple-macos13 -### "$scratch/main.o" -flto=thin "$@" \
    -o "$scratch/bmedit" 2>&1 | grep -E "error:|warning:" || true
}

kept=()
for flag in "${candidates[@]}"; do
  [ -n "$(complaints "$flag")" ] || kept+=("$flag")
done
others=()
for option in "${options[@]}"; do
  case " ${candidates[*]} " in *" $option "*) ;; *) others+=("$option") ;; esac
done
line=$(complaints ${kept[@]+"${kept[@]}"} ${others[@]+"${others[@]}"})
[ -z "$line" ] || { echo "$line" >&2; echo "the link for macOS is refused" >&2; exit 1; }
[ -n "$(complaints "${candidates[@]}")" ] ||
  { echo "the driver for macOS takes every flag: nothing is proven" >&2; exit 1; }
echo "the link for macOS takes: ${kept[*]:-} ${others[*]:-}"
