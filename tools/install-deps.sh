#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked (elsewhere, without apt,
# says what to install and stops):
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
               lld binaryen chromium fonts-dejavu-core unzip zip
               g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix googletest wine wine64
               xvfb xdotool xterm kitty stterm rxvt-unicode mlterm alacritty libgl1-mesa-dri
               attr e2fsprogs bindfs fuse3 pterm konsole xfce4-terminal dbus-daemon orca
               at-spi2-core)
picture_packages=(chromium fonts-dejavu-core perl)
case "$mode" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  picture) packages=("${build_packages[@]}" "${test_packages[@]}" "${picture_packages[@]}") ;;
  *) echo "usage: $0 [build|test|picture]" >&2; exit 2 ;;
esac
# What is there is decided by the commands themselves, so that nothing is installed (nor a
# password asked for) for a command that is there already, wherever it came from.
have_compiler() { command -v c++ >/dev/null 2>&1 || command -v g++ >/dev/null 2>&1 ||
                  command -v clang++ >/dev/null 2>&1; }
missing_build=()
command -v cmake >/dev/null 2>&1 || missing_build+=(CMake)
command -v make >/dev/null 2>&1 || missing_build+=(make)
have_compiler || missing_build+=("a C++ compiler")
# The test command's own tools, beyond the libraries (the configure names a missing one).
test_commands=(tmux screen clang++ clang-format clang-tidy cppcheck mandoc git pkg-config node npm)
missing_test=()
if [ "$mode" != build ]; then
  for command in "${test_commands[@]}"; do
    command -v "$command" >/dev/null 2>&1 || missing_test+=("$command")
  done
fi

if command -v apt-get >/dev/null 2>&1 && command -v dpkg >/dev/null 2>&1; then
  missing=()
  if [ "$mode" != build ] || [ ${#missing_build[@]} -gt 0 ]; then
    for package in "${packages[@]}"; do
      # Installed, not only known to dpkg (a removed package whose configuration is left
      # counts as missing).
      [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" = "ii " ] ||
        missing+=("$package")
    done
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
  fi
else
  # No apt: what to install, and stop.
  if [ ${#missing_build[@]} -gt 0 ]; then
    list=$(printf '%s, ' "${missing_build[@]}")
    {
      echo "install-deps: missing: ${list%, }."
      echo "There is no apt-get here to install them. Install a C++ compiler (on macOS: Xcode's"
      echo "command line tools, xcode-select --install), make and CMake (on macOS: brew install"
      echo "cmake, from Homebrew), then run this again."
    } >&2
    exit 1
  fi
  if [ ${#missing_test[@]} -gt 0 ]; then
    {
      echo "install-deps: the tests need: ${missing_test[*]}."
      echo "There is no apt-get here to install them: install them from the system's packages"
      echo "(Homebrew on macOS), with GoogleTest and libvterm; docs/maintaining.md lists them."
    } >&2
    exit 1
  fi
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
