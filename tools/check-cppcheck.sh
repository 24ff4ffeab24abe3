#!/usr/bin/env bash
# Runs cppcheck over the core and every platform with the checks chosen here: warnings,
# style, performance and portability, less the findings in tools/cppcheck-suppressions.txt.
# The core's rooms come from the configured build directory (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -f "$build/bmedit-lists.sh" ] || { echo "no $build/bmedit-lists.sh: configure first" >&2; exit 1; }
# shellcheck source=/dev/null
source "$build/bmedit-lists.sh"
files=$(mktemp)
trap 'rm -f "$files"' EXIT
patterns=()
for room in "${core_rooms[@]}" platform; do
  patterns+=("$room/*.cpp")
done
git ls-files "${patterns[@]}" >"$files"
cppcheck --std=c++20 --language=c++ -I . --enable=warning,style,performance,portability \
  --suppressions-list=tools/cppcheck-suppressions.txt --inline-suppr --quiet \
  --error-exitcode=1 -j "$(nproc 2>/dev/null || echo 2)" --file-list="$files" \
  --template='{file}:{line}: {severity}: {message} [{id}]'
echo "cppcheck clean."
