#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked:
#   tools/install-deps.sh build     building the program: CMake, make, a C++ compiler
#   tools/install-deps.sh [test]    the test command as well (the default), with the browser
#                                   tests' npm packages (tests/web, by `npm ci`)
#   tools/install-deps.sh picture   the test command and the pictures (tools/make-picture.sh,
#                                   tools/make-web-picture.sh)
set -euo pipefail
mode=${1:-test}
build_packages=(cmake make g++)
test_packages=(g++-multilib binutils libgtest-dev pkg-config tmux screen libvterm-dev dosbox
               clang clang-format clang-tidy cppcheck libclang-rt-14-dev mandoc lintian dpkg-dev git
               lld binaryen chromium fonts-dejavu-core unzip
               g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix googletest wine wine64
               xvfb xdotool xterm kitty stterm rxvt-unicode mlterm alacritty libgl1-mesa-dri)
picture_packages=(chromium fonts-dejavu-core perl)
case "$mode" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  picture) packages=("${build_packages[@]}" "${test_packages[@]}" "${picture_packages[@]}") ;;
  *) echo "usage: $0 [build|test|picture]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  # Installed, not only known to dpkg (a removed package whose configuration is left counts
  # as missing).
  [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" = "ii " ] ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi

# The browser tests drive chromium with playwright-core, at the version that
# tests/web/package-lock.json pins, with the machine's own Node.js and npm (no browser download).
[ "$mode" = build ] && exit 0
web="$(dirname "$0")/../tests/web"
if ! command -v npm >/dev/null 2>&1; then
  echo "install-deps: the browser tests need Node.js (20 or later) and npm" >&2
  exit 1
fi
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
   [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  (cd "$web" && npm ci --no-audit --no-fund)
fi
