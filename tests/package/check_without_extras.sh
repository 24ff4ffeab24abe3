#!/usr/bin/env bash
# The product of a host without the DOS and Windows compilers: a build of its own with both
# programs for other systems switched off installs and packages neither, and nothing else
# changes.
set -euo pipefail
source_dir=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
here=$(dirname "$0")

cmake -S "$source_dir" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Release -DBMEDIT_TESTS=OFF \
      -DBMEDIT_DOS=OFF -DBMEDIT_WINDOWS=OFF -DBMEDIT_WEB=OFF > "$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; echo "the configure failed" >&2; exit 1; }
cmake --build "$scratch/build" -j "$(nproc 2>/dev/null || echo 2)" > "$scratch/log" 2>&1 ||
  { cat "$scratch/log" >&2; echo "the build failed" >&2; exit 1; }
bash "$here/check_install.sh" "$scratch/build" "$version"
bash "$here/check_deb.sh" "$scratch/build" "$version"
