#!/usr/bin/env bash
# Installs the Debian packages that are missing for what is asked:
#   tools/install-deps.sh build     building the program: CMake, make, a C++ compiler
#   tools/install-deps.sh [test]    the test command as well (the default)
#   tools/install-deps.sh picture   the test command and tools/make-picture.sh
set -euo pipefail
mode=${1:-test}
build_packages=(cmake make g++)
test_packages=(g++-multilib binutils libgtest-dev pkg-config tmux libvterm-dev dosbox
               clang clang-format clang-tidy mandoc lintian dpkg-dev git
               g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix googletest wine wine64)
picture_packages=(chromium fonts-dejavu-core perl)
case "$mode" in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  picture) packages=("${build_packages[@]}" "${test_packages[@]}" "${picture_packages[@]}") ;;
  *) echo "usage: $0 [build|test|picture]" >&2; exit 2 ;;
esac
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
