#!/usr/bin/env bash
# Runs cppcheck over the core and every platform with the checks chosen here: warnings,
# style, performance and portability, less the findings in tools/cppcheck-suppressions.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(mktemp)
trap 'rm -f "$files"' EXIT
git ls-files 'common/*.cpp' 'textscreen/*.cpp' 'console/*.cpp' 'datafile/*.cpp' \
             'numfield/*.cpp' 'editor/*.cpp' 'platform/*.cpp' >"$files"
cppcheck --std=c++20 --language=c++ -I . --enable=warning,style,performance,portability \
  --suppressions-list=tools/cppcheck-suppressions.txt --inline-suppr --quiet \
  --error-exitcode=1 -j "$(nproc 2>/dev/null || echo 2)" --file-list="$files" \
  --template='{file}:{line}: {severity}: {message} [{id}]'
echo "cppcheck clean."
