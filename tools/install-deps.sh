#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests use, when any is missing.
set -euo pipefail
packages=(cmake make g++ g++-multilib binutils libgtest-dev pkg-config tmux libvterm-dev dosbox
          clang clang-format clang-tidy)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
